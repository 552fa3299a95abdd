#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartControl.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"

namespace vc::app {

// Stands in for a side pane of a chart window until the real pane exists: its own engine
// (running from construction), one chart attached to it, its timeframe and history depth.
class SidePanePlaceholder : public QWidget {
  Q_OBJECT

 public:
  SidePanePlaceholder(const core::InstrumentPtr& instrument, const core::Timeframe& timeframe,
                      int publish_interval_ms, QWidget* parent = nullptr);

  const std::shared_ptr<core::ChartEngine>& Engine() const { return engine_; }
  ChartControl* Chart() const { return chart_; }
  const core::Timeframe& Timeframe() const { return *timeframe_; }
  int HistoryDays() const { return history_days_; }
  // The pane's trading panel; none until one is attached.
  TradingPanel* Trading() const { return trading_; }
  void AttachTrading(TradingPanel* panel) { trading_ = panel; }

  // Takes the timeframe and the depth; days outside 1..3650 give the timeframe's default.
  void ShowHistoryDays(const core::Timeframe& timeframe, int days);

 private:
  std::shared_ptr<core::ChartEngine> engine_;
  ChartControl* chart_;
  const core::Timeframe* timeframe_;
  int history_days_;
  QPointer<TradingPanel> trading_;
};

}  // namespace vc::app
