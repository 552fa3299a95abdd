#pragma once

#include <QDialog>
#include <QFuture>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "VelmorinCharts.App/dialogs/HotkeyCaptureField.h"
#include "core/settings/HotkeyStore.h"

namespace vc::app {

// "Atajos de teclado": binds keys to the actions of the hot-key table. Each action's field
// takes the next combination pressed in it and hands it to the store at once; the store
// refuses invalid combinations and those already in use, and its reason shows under the
// sections. Every change is saved by the store, so the window has nothing to accept or
// cancel. The store outlives the dialog. UI thread only.
class HotkeysDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 680;

  explicit HotkeysDialog(core::HotkeyStore& store, QWidget* owner = nullptr);

  // Opens the dialog window-modal over the owner; the future completes when it closes.
  static QFuture<void> ShowAsync(QWidget* owner, core::HotkeyStore& store);

  // The information line of a fixed shortcut: "Z  ·  Panel izquierdo".
  static QString FixedLine(const core::HotkeyStore::FixedShortcut& shortcut);

  // Binds the key text to the action (empty removes its key) and shows the store's answer:
  // nothing on success, its reason on a refusal.
  void Assign(std::string_view action_id, std::string_view key_text);
  // Every field shows its action's current binding.
  void Refresh();
  // Every action back to its default; clears the message.
  void ResetAll();

  // The capture field and "Quitar" button of an action; null for an unknown id.
  HotkeyCaptureField* Field(std::string_view action_id) const;
  QPushButton* RemoveButton(std::string_view action_id) const;
  QPushButton* ResetButton() const { return reset_; }
  QPushButton* CloseButton() const { return close_; }
  QLabel* MessageLabel() const { return message_; }
  // The fixed shortcuts' lines, in the store's order.
  QStringList FixedLines() const;

 private:
  struct ActionRow {
    std::string ActionId;
    HotkeyCaptureField* Field = nullptr;
    QPushButton* Remove = nullptr;
  };

  QWidget* Row(const core::HotkeyAction& action);
  const ActionRow* Find(std::string_view action_id) const;

  core::HotkeyStore& store_;
  std::vector<ActionRow> rows_;
  std::vector<QLabel*> fixed_lines_;
  QLabel* message_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace vc::app
