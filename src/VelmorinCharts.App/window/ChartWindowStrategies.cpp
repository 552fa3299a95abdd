/*
 * Creates the strategies of the main chart and of each side pane and gives them the callbacks they
 * work through. BuildStrategies describes each chart, and NewStrategies adds what they share:
 * funds, notices, clock and replay mode. The callbacks look values up when called, so strategies
 * follow the window's present state. Legends, charts, panes and engines must exist before
 * BuildStrategies runs.
 */
#include <QDateTime>
#include <QString>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/feeds/ReplayFeedDriver.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/ChartWindowFiles.h"

// The automatic strategies of the window's charts: one list per chart, each trading through that
// chart's panel and showing its rows under that chart's legend.
namespace vc::app {

// During a replay the time is the replay's position, taken as milliseconds since the epoch.
// Otherwise it is the window's clock, which counts seconds: 1700000000.25 becomes 1700000000250
// ms. Both results are in UTC.
QDateTime ChartWindow::ReplayAwareNow() const {
  if (const ReplayFeedDriver* replay = ReplayFeed()) {
    return QDateTime::fromMSecsSinceEpoch(replay->Position().time_since_epoch().count(), Qt::UTC);
  }
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(now_() * 1000.0)),
                                        Qt::UTC);
}

void ChartWindow::BuildStrategies(const std::optional<std::string>& drawings_path,
                                  const core::StrongObStrategyManager::Planner& planner) {
  if (measurement_) return;
  const std::string& symbol = instrument_->Symbol;
  // The main chart goes in first and the panes follow in their own order. It passes no index for
  // its file, while a pane passes its zero-based position, the only argument that differs between
  // the charts.
  strategies_.push_back(NewStrategies(
      ChartWindowFiles::StrategyFile(drawings_path, is_main_, symbol, std::nullopt), legend_,
      chart_,
      [this]() -> std::optional<core::StrategyChart> {
        core::StrategyChart chart;
        chart.Label = Symbol();
        // The engine pointer is copied but the snapshot is not, so each call returns the newest
        // one.
        chart.Snapshot = [engine = main_engine_] { return engine->Latest(); };
        chart.StrongObSettings = [this] { return StrongObSettingsOf(indicators_); };
        // Read on each request for the chart, so a trading panel that appears or goes away later
        // is noticed. It may be null.
        chart.Trading = trading_panel_.data();
        chart.ApplyStrongOb = [this](const core::StrongObSettings& settings) {
          return ApplyStrongObToChart(settings);
        };
        return chart;
      },
      planner));
  for (size_t i = 0; i < panes_.size(); ++i) {
    SidePane* pane = panes_[i];
    strategies_.push_back(NewStrategies(
        ChartWindowFiles::StrategyFile(drawings_path, is_main_, symbol, static_cast<int>(i)),
        pane->Legend(), pane->Chart(),
        [pane]() -> std::optional<core::StrategyChart> {
          core::StrategyChart chart;
          const core::ChartSnapshotPtr latest = pane->Engine()->Latest();
          // Until a snapshot with an instrument has arrived, the pane's own symbol serves as the
          // label.
          chart.Label = latest && latest->Instrument ? latest->Instrument->Symbol : pane->Symbol();
          chart.Snapshot = [engine = pane->Engine()] { return engine->Latest(); };
          chart.StrongObSettings = [pane] { return StrongObSettingsOf(pane->Indicators()); };
          chart.Trading = pane->Trading();
          chart.ApplyStrongOb = [pane](const core::StrongObSettings& settings) {
            return pane->ApplyStrongOb(settings);
          };
          return chart;
        },
        planner));
  }
}

ChartStrategies* ChartWindow::NewStrategies(
    std::string path, IndicatorLegend* legend, ChartControl* chart,
    core::StrongObStrategyManager::ChartProvider chart_provider,
    const core::StrongObStrategyManager::Planner& planner) {
  ChartStrategies::Providers providers;
  providers.Chart = std::move(chart_provider);
  // Without an IBKR connection object the funds are unknown, which is reported as empty and not as
  // zero.
  providers.Funds = [this]() -> std::optional<double> {
    return ibkr_ != nullptr ? ibkr_->AvailableFundsDollars() : std::nullopt;
  };
  providers.Notify = [this](const std::string& text) {
    ReportStrategy(QString::fromStdString(text));
  };
  providers.Owner = [this]() -> QWidget* { return this; };
  providers.Clock = [this] { return ReplayAwareNow(); };
  providers.FastMode = [this] { return IsReplaying(); };
  auto* strategies = new ChartStrategies(std::move(path), legend->SecondRows(),
                                         std::move(providers), {}, planner, this);
  chart->SetHasStrategies(true);
  // The strategies object is the connection's context, so catalog requests stop reaching it once
  // it is destroyed.
  connect(chart, &ChartControl::StrategiesRequested, strategies,
          [strategies] { strategies->OpenCatalogAsync(); });
  return strategies;
}

}  // namespace vc::app
