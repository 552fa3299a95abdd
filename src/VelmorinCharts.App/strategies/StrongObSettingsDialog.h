#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDialog>
#include <QFuture>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>

#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"
#include "VelmorinCharts.App/strategies/ScheduleEditor.h"
#include "core/strategies/AutoStrategySettings.h"
#include "core/structure/StrongObSettings.h"

namespace vc::app {

// The settings of one automatic strategy of a chart (Strong OB or ranges), new or existing. A
// Strong OB strategy can also import a configuration exported by the replay; its detection
// parameters then go to the chart's Strong OB indicator when the user accepts. UI thread.
class StrongObSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 720;

  // Applies detection parameters to the chart's Strong OB indicator: none when done, otherwise
  // the text saying why not.
  using ApplyFunction = std::function<std::optional<QString>(const core::StrongObSettings&)>;
  // Asks the user for a file over the owner: its local path, or none.
  using FilePicker = std::function<QFuture<std::optional<QString>>(QWidget* owner)>;

  // The editing controls; those a strategy does not show are null.
  struct Controls {
    QAbstractButton* TradeFalseBreakouts = nullptr;  // ranges only
    QAbstractButton* TradeBreakouts = nullptr;       // ranges only
    QAbstractButton* TradeRange = nullptr;           // ranges only
    OptionalNumberBox* MinTouches = nullptr;         // ranges only
    OptionalNumberBox* Contracts = nullptr;
    OptionalNumberBox* RiskReward = nullptr;  // Strong OB only
    ScheduleEditor* Schedule = nullptr;
    QLabel* ScheduleError = nullptr;
    OptionalNumberBox* MaxIdleCandles = nullptr;
    OptionalNumberBox* MaxLiveOrders = nullptr;
    OptionalNumberBox* MaxNewOrdersPerCandle = nullptr;
    OptionalNumberBox* MarginPerContract = nullptr;
    OptionalNumberBox* DailyLossLimit = nullptr;
    QLabel* Notice = nullptr;
    QPushButton* Import = nullptr;  // Strong OB only
    QPushButton* Cancel = nullptr;
    QPushButton* Accept = nullptr;
  };

  StrongObSettingsDialog(const core::AutoStrategySettings& settings, bool is_new,
                         ApplyFunction apply, QWidget* owner = nullptr);

  // Opens the dialog window-modal over the owner; the future gives the edited settings, or
  // none when the user cancels. The caller normalises them.
  static QFuture<std::optional<core::AutoStrategySettings>> ShowAsync(
      QWidget* owner, const core::AutoStrategySettings& settings, bool is_new, ApplyFunction apply);

  // The system's file picker for an exported configuration.
  static QFuture<std::optional<QString>> PickPresetFile(QWidget* owner);
  void SetFilePicker(FilePicker picker) { picker_ = std::move(picker); }

  // Lets the user pick an exported configuration and loads it into the form.
  QFuture<void> ImportAsync();
  // The settings the form holds.
  core::AutoStrategySettings Read() const;

  bool IsRanges() const { return ranges_; }
  const Controls& Widgets() const { return controls_; }
  // The colour of the notice line's current text.
  const QColor& NoticeColour() const { return notice_colour_; }
  // Set once "Aceptar" (or "Añadir") succeeds.
  const std::optional<core::AutoStrategySettings>& Result() const { return result_; }

 private:
  QWidget* TradingSection(const QColor& accent);
  QWidget* ScheduleSection(const QColor& accent);
  QWidget* RiskSection(const QColor& accent);
  void Fill(const core::AutoStrategySettings& settings);
  void LoadPreset(const QString& path);
  void ShowNotice(const QString& text, const QColor& colour);
  void OnAccept();

  core::AutoStrategySettings base_;
  bool ranges_ = false;
  ApplyFunction apply_;
  FilePicker picker_;
  std::optional<core::StrongObSettings> imported_;
  bool warned_ = false;
  Controls controls_;
  QColor notice_colour_;
  std::optional<core::AutoStrategySettings> result_;
};

}  // namespace vc::app
