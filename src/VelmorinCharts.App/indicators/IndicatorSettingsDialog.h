#pragma once

#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "VelmorinCharts.App/indicators/SettingEditors.h"
#include "core/indicators/IndicatorSettings.h"

namespace vc::app {

// "Ajustes · <indicator>": edits the settings of one indicator instance, built only from the
// described properties of its settings type, one section per run of properties of one group.
// Every edit is previewed at once through the changed callback; "Aceptar" keeps the edits as the
// result, "Cancelar" or closing the window previews the initial settings again, and "Restaurar
// valores" loads the defaults into the editors. Properties without a description keep the
// instance's values. Open it with open() and read Result() after finished. UI thread.
class IndicatorSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  using Changed = std::function<void(const core::IndicatorSettings&)>;

  static constexpr int Width = 620;
  // The accents of the sections, in turn.
  static constexpr std::array<QRgb, 5> SectionAccents = {0x2f81f7, 0x22b8a6, 0x8b7cf6, 0xe3a008,
                                                         0x3fb950};

  // `defaults` must be of the settings' type; absent settings edit the defaults.
  IndicatorSettingsDialog(const QString& title, core::IndicatorSettings settings,
                          core::IndicatorSettings defaults, Changed changed,
                          QWidget* parent = nullptr);

  // The accepted settings; none until "Aceptar", and none after a cancel or close.
  const std::optional<core::IndicatorSettings>& Result() const { return result_; }
  // A copy of the initial settings with every described property taken from its editor.
  core::IndicatorSettings BuildSettings() const;

  QStringList SectionTitles() const { return section_titles_; }
  // The row and the value control of a described property; null for any other name.
  QWidget* RowOf(std::string_view property) const;
  QWidget* EditorOf(std::string_view property) const;
  QPushButton* RestoreButton() const { return restore_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* AcceptButton() const { return accept_; }

 private:
  struct Entry {
    core::SettingField Field;
    SettingEditor Editor;
  };

  QWidget* BuildPage();
  void Load(const core::IndicatorSettings& settings);
  void Preview();
  const Entry* Find(std::string_view property) const;

  const core::IndicatorSettings initial_;
  const core::IndicatorSettings defaults_;
  const Changed changed_;
  std::vector<Entry> entries_;
  bool loading_ = false;
  bool closed_ = false;
  std::optional<core::IndicatorSettings> result_;
  QStringList section_titles_;
  QPushButton* restore_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* accept_ = nullptr;
};

}  // namespace vc::app
