/*
 * Shows one chart filling the widget, fed by an engine created with it, and remembers a timeframe
 * and history depth for callers to read back.
 */
#include "VelmorinCharts.App/window/SidePanePlaceholder.h"

#include <QVBoxLayout>

namespace vc::app {

SidePanePlaceholder::SidePanePlaceholder(const core::InstrumentPtr& instrument,
                                         const core::Timeframe& timeframe, int publish_interval_ms,
                                         QWidget* parent)
    : QWidget(parent),
      engine_(std::make_shared<core::ChartEngine>(instrument, timeframe, publish_interval_ms)),
      chart_(NewChartControl(this)),
      timeframe_(&timeframe),
      history_days_(timeframe.DefaultHistoryDays) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(chart_);
  chart_->Attach(engine_);
}

// Changes the remembered values only; the engine is not told. The timeframe is kept by address and
// must outlive the placeholder's use of it.
void SidePanePlaceholder::ShowHistoryDays(const core::Timeframe& timeframe, int days) {
  timeframe_ = &timeframe;
  history_days_ = core::Timeframes::EffectiveHistoryDays(timeframe, days);
}

}  // namespace vc::app
