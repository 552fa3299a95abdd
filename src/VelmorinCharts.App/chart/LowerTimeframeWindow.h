#pragma once

#include <QWidget>
#include <memory>

#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"

namespace vc::app {

class FootprintChartControl;

// A small footprint chart over the bottom-right corner of the main chart showing the last five
// candles of the next shorter timeframe, with an engine of its own that the owner resets and
// feeds. The pointer goes through it to the main chart. It is hidden until the owner shows it and
// lives as long as its chart window. UI thread.
class LowerTimeframeWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int DefaultWidth = 360;
  static constexpr int DefaultHeight = 220;
  // Its distance from the main chart's right and bottom edges.
  static constexpr int RightMargin = 84;
  static constexpr int BottomMargin = 146;
  static constexpr int CandlesShown = 5;

  // Starts its engine (no indicators) for the instrument and timeframe.
  LowerTimeframeWindow(core::InstrumentPtr instrument, const core::Timeframe& timeframe,
                       int publish_interval_ms, QWidget* parent = nullptr);

  const std::shared_ptr<core::ChartEngine>& Engine() const { return engine_; }
  FootprintChartControl* Chart() const { return chart_; }

  // The window's size in pixels. Its chart is the price axis wider than the space inside the
  // border, so the axis is cut off and the candles use the whole width.
  void SetSize(int width, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<core::ChartEngine> engine_;
  QWidget* clip_ = nullptr;
  FootprintChartControl* chart_ = nullptr;
};

}  // namespace vc::app
