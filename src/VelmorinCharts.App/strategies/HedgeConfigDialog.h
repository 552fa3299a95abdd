#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFuture>
#include <QPushButton>
#include <QStringList>
#include <optional>
#include <string>

#include "VelmorinCharts.App/dialogs/ClippedNumberBox.h"
#include "VelmorinCharts.App/dialogs/ToggleSwitch.h"
#include "core/strategies/HedgeSettings.h"

namespace vc::app {

// The modal dialog that edits the hedge's settings. "Guardar" closes it with a result,
// "Cancelar" without one; nothing is saved here.
class HedgeConfigDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 680;
  static constexpr auto ShieldIcon =
      u"M8,1.5 L13.5,3.5 V8 C13.5,11 11,13.5 8,14.5 C5,13.5 2.5,11 2.5,8 V3.5 Z";

  HedgeConfigDialog(const core::HedgeSettings& settings, QWidget* owner = nullptr);

  // Opens the dialog window-modal over the owner; none when it closed without "Guardar".
  static QFuture<std::optional<core::HedgeSettings>> AskAsync(QWidget* owner,
                                                              const core::HedgeSettings& settings);

  // The settings opened with, with the edited members; not normalised.
  core::HedgeSettings Result() const;
  // Every timeframe code, shortest first.
  static const QStringList& TimeframeCodes();

  QComboBox* EntryBox() const { return entry_; }
  QComboBox* ExitBox() const { return exit_; }
  QComboBox* ContextBox() const { return context_; }
  ToggleSwitch* ContextToggle() const { return context_toggle_; }
  ClippedNumberBox* ContractsBox() const { return contracts_; }
  ClippedNumberBox* SlippageBox() const { return slippage_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  static std::string Selected(const QComboBox* box, const std::optional<std::string>& opened);

  const core::HedgeSettings settings_;
  QComboBox* entry_;
  QComboBox* exit_;
  QComboBox* context_;
  ToggleSwitch* context_toggle_;
  ClippedNumberBox* contracts_;
  ClippedNumberBox* slippage_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace vc::app
