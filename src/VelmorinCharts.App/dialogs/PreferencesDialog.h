#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFuture>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "VelmorinCharts.App/dialogs/HistoryCacheRow.h"
#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"
#include "VelmorinCharts.App/dialogs/SoundChoiceRows.h"
#include "VelmorinCharts.App/notices/SoundPlayer.h"
#include "core/settings/Preferences.h"

namespace vc::app {

// "Preferencias": edits the preferences that have no other control in the chart window
// (trading defaults, alarm distance, chart behaviour, push notices, update channel, sounds)
// and shows the local cache sizes with a button that clears the downloaded history. It writes
// nothing: "Aceptar" produces new preferences for the caller to save, and every preference it
// does not show passes through unchanged. Only the sound previews and the cache clearing take
// effect before (and whether or not) the user accepts. UI thread only.
class PreferencesDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 700;

  // The editing controls, one per preference shown.
  struct Controls {
    OptionalNumberBox* DefaultStopTicks = nullptr;
    OptionalNumberBox* DefaultTargetTicks = nullptr;
    OptionalNumberBox* BreakEvenOffsetTicks = nullptr;
    OptionalNumberBox* AlarmDistanceTicks = nullptr;
    QCheckBox* ArmOrdersByDefault = nullptr;
    OptionalNumberBox* LatencyWarningMs = nullptr;
    OptionalNumberBox* AutoZoomCandles = nullptr;
    OptionalNumberBox* RepaintIntervalMs = nullptr;
    QCheckBox* ShowContractNumbers = nullptr;
    QCheckBox* ShowCandlePointOfControl = nullptr;
    QCheckBox* MacroCalendarHighImpactOnly = nullptr;
    QLineEdit* NtfyTopic = nullptr;
    QLineEdit* NtfyServer = nullptr;
    QCheckBox* NtfyOrders = nullptr;
    QCheckBox* NtfySimulatedOrders = nullptr;
    QCheckBox* NtfyLineAlarms = nullptr;
    QCheckBox* NtfyRectangleAlarms = nullptr;
    QCheckBox* NtfyIndicatorAlerts = nullptr;
    QComboBox* UpdateChannel = nullptr;
    SoundChoiceRows* Sounds = nullptr;
    HistoryCacheRow* Cache = nullptr;  // null without a clear operation
    QPushButton* Accept = nullptr;
    QPushButton* Cancel = nullptr;
  };

  // Without a clear operation the cache section is left out; without a sizes operation its
  // sizes text stays empty.
  PreferencesDialog(const core::Preferences& preferences, HistoryCacheRow::SizesOperation sizes,
                    HistoryCacheRow::ClearOperation clear, SoundPlayer& player,
                    QWidget* owner = nullptr);

  // Opens the dialog window-modal over the owner with the program's sound player; the future
  // completes with the accepted preferences, or with none when the user cancels or closes it.
  static QFuture<std::optional<core::Preferences>> ShowAsync(QWidget* owner,
                                                             const core::Preferences& preferences,
                                                             HistoryCacheRow::SizesOperation sizes,
                                                             HistoryCacheRow::ClearOperation clear);

  // The placeholder of the server box: "vacío = " and the host of the public ntfy server.
  static QString ServerPlaceholder();
  // A box's number truncated to a whole number, or the fallback for an empty box.
  static int32_t WholeOr(std::optional<double> value, int32_t fallback);

  // The preferences the controls hold now, normalised: what "Aceptar" returns.
  core::Preferences Edited() const;
  // Set when the dialog closed through "Aceptar".
  const std::optional<core::Preferences>& Result() const { return result_; }

  const Controls& Widgets() const { return controls_; }
  // The titles of the sections shown, in order.
  QStringList SectionTitles() const { return section_titles_; }

 private:
  QWidget* TradingSection();
  QWidget* ChartSection();
  QWidget* PushSection();
  QWidget* UpdatesSection();
  QWidget* Section(const char16_t* icon, const QString& title, const QColor& accent,
                   const QList<QWidget*>& controls);

  const core::Preferences given_;
  Controls controls_;
  QStringList section_titles_;
  std::optional<core::Preferences> result_;
};

}  // namespace vc::app
