#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "VelmorinCharts.App/chart/AutoFollowButton.h"
#include "VelmorinCharts.App/chart/ChartPersistence.h"
#include "VelmorinCharts.App/chart/DrawingToolbar.h"
#include "VelmorinCharts.App/chart/LoadingShield.h"
#include "VelmorinCharts.App/chart/PanelSettingsButton.h"
#include "VelmorinCharts.App/chart/TimeframeChips.h"
#include "VelmorinCharts.App/indicators/IndicatorLegend.h"
#include "VelmorinCharts.App/indicators/IndicatorSettingsDialog.h"
#include "VelmorinCharts.App/options/GammaController.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartControl.h"
#include "core/indicators/ActiveIndicators.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/options/GammaLevelsService.h"
#include "core/structure/StrongObSettings.h"

namespace vc::app {

class ChartStack;
class RenderStats;

// An extra chart of a chart window: the same instrument on another timeframe, complete in
// itself. It owns its engine (running from construction), chart, indicator list with legend,
// drawings and profile ranges per symbol, drawing toolbar, loading shield and gamma levels, and a
// header with the title, quick-timeframe chips, the auto-follow and settings buttons and the
// history-days selector. The window feeds the engine through its chart group, sets the pane's
// symbol, timeframe and depth, and answers HistoryDaysChosen by reloading. UI thread, except the
// engine's publications, which only reach the shield.
class SidePane : public QFrame {
  Q_OBJECT

 public:
  using GammaServiceFactory = std::function<std::unique_ptr<core::GammaLevelsService>()>;
  using RejectionHandler = std::function<void(const QString& text)>;

  static constexpr double InitialZoom = 0.35;
  // Between the items of the header: the title, the chips, the Auto button, the settings button
  // and the history selector.
  static constexpr int HeaderSpacing = 6;
  static constexpr const char* OtherDaysItem = "Otro…";

  // What the window hands a pane. Without an indicators file the pane never writes its list.
  struct Inputs {
    core::InstrumentPtr Instrument;
    const core::Timeframe* Timeframe = &core::Timeframes::Default;
    std::shared_ptr<RenderStats> FrameTimes;  // the measurement mode's frame times; may be null
    bool ShowContractNumbers = true;
    std::optional<std::string> IndicatorsFile;
    std::optional<std::string> DrawingsFile;
    std::optional<std::string> ProfileRangesFile;
    int PublishIntervalMs = 0;
    // Read when no indicators file is given.
    std::optional<std::string> FallbackIndicatorsFile;
    // The period of the moving average of the default indicators.
    int AveragePeriod = core::ActiveIndicators::TopSidePaneAveragePeriod;
    // Builds the gamma levels service of the pane's controller; absent: the default service.
    GammaServiceFactory GammaServices;
  };

  explicit SidePane(Inputs inputs, QWidget* parent = nullptr);

  const std::shared_ptr<core::ChartEngine>& Engine() const { return engine_; }
  ChartControl* Chart() const { return chart_; }
  IndicatorLegend* Legend() const { return legend_; }
  TimeframeChips* Chips() const { return chips_; }
  AutoFollowButton* AutoFollow() const { return auto_follow_; }
  PanelSettingsButton* SettingsButton() const { return settings_button_; }
  QComboBox* HistorySelector() const { return history_selector_; }
  LoadingShield* Shield() const { return shield_; }
  DrawingToolbar* DrawingTools() const { return drawing_tools_; }
  ChartPersistence& Persistence() const { return *persistence_; }
  // The symbol, or the report of a failed save until the window sets the title again.
  QLabel* Title() const { return title_; }
  const core::ActiveIndicators& Indicators() const { return indicators_; }
  const std::string& Symbol() const { return symbol_; }
  const core::Timeframe& Timeframe() const { return *timeframe_; }
  int HistoryDays() const { return history_days_; }
  // Null before the first ConfigureGamma.
  GammaController* Gamma() const { return gamma_.get(); }
  // The attached trading panel and its container in the chart area; null until AttachTrading.
  TradingPanel* Trading() const { return trading_; }
  QScrollArea* TradingHost() const { return trading_host_; }

  // The window's instrument changed: the drawings and profile ranges of the new symbol load.
  void ShowSymbol(const core::InstrumentPtr& instrument);
  // The window's view of the pane's timeframe and depth; days outside 1..3650 give the
  // timeframe's default.
  void ShowHistoryDays(const core::Timeframe& timeframe, int days);
  // Refills the history selector with the depths offered for the timeframe and "Otro…", without
  // raising a selection.
  void RefreshHistorySelector();
  // Makes the gamma controller on the first call, then gives it the visible "gamma_levels"
  // settings (none without them: the chart's gamma is cleared).
  void ConfigureGamma();
  // Trading from the pane's chart through the panel: its state reaches the chart and the chart's
  // order, move, cancel, close and plan-leg gestures reach the panel. The panel goes into the
  // chart area, hidden until the window shows it. `rejected` also hears the panel's rejections
  // of chart orders.
  void AttachTrading(TradingPanel* panel, RejectionHandler rejected);
  // Puts the settings on the pane's "strong_ob" entry and saves; false without that entry.
  bool ApplyStrongOb(const core::StrongObSettings& settings);
  // Opens the settings dialog of one entry window-modal over the pane's window; every edit
  // previews on the chart, and an accepted dialog saves. Null for an unknown id.
  IndicatorSettingsDialog* OpenSettings(const QString& id);

 signals:
  // The user picked a history depth (also the current one through "Otro…"); the window reloads.
  void HistoryDaysChosen(int days);

 private:
  QWidget* BuildHeader();
  QWidget* BuildChartArea();
  void WireLegend();
  void WireShield();
  void Apply(core::ActiveIndicators indicators, bool save);
  void SaveIndicators();
  void OnHistorySelected(int index);
  void AskOtherDays();
  void ShowReport(const QString& text);

  std::optional<std::string> indicators_file_;
  // False when the indicators file exists but could be neither read nor copied aside.
  bool indicators_file_writable_ = true;
  std::string symbol_;
  const core::Timeframe* timeframe_;
  int history_days_;
  core::ActiveIndicators indicators_;
  GammaServiceFactory gamma_services_;
  std::shared_ptr<core::ChartEngine> engine_;

  QLabel* title_ = nullptr;
  TimeframeChips* chips_ = nullptr;
  AutoFollowButton* auto_follow_ = nullptr;
  PanelSettingsButton* settings_button_ = nullptr;
  QComboBox* history_selector_ = nullptr;
  LoadingShield* shield_ = nullptr;
  DrawingToolbar* drawing_tools_ = nullptr;
  ChartControl* chart_ = nullptr;
  IndicatorLegend* legend_ = nullptr;
  ChartStack* chart_area_ = nullptr;
  std::unique_ptr<ChartPersistence> persistence_;
  std::unique_ptr<GammaController> gamma_;
  QPointer<TradingPanel> trading_;
  QPointer<QScrollArea> trading_host_;
};

}  // namespace vc::app
