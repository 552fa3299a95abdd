#pragma once

#include <string>

namespace vc::core {

// The user's view of one chart: zoom, scroll, vertical placement and which panels show. An
// immutable value: a change is a copy with one member replaced. The defaults are those of a new
// chart.
struct ChartView {
  double Zoom = 1.2;  // horizontal zoom, 1 = normal footprint width; the control keeps 0.01 … 3
  // Candles the newest candle is moved left from the right edge; negative values leave empty
  // columns at the right.
  double ScrollCandles = 0;
  // Shift of the price centre in ticks; 0 keeps the view following the last price.
  double VerticalOffsetTicks = 0;
  bool ShowContractNumbers = true;
  bool AutoFit = true;         // vertical scale chosen so the visible candles fill the plot
  double VerticalScale = 1.0;  // row-height multiplier used while AutoFit is off
  // The control sets Zoom to ZoomToFit of the candles it wants to show before every frame.
  bool AutoZoom = false;
  double NumbersMinZoom = 0.5;  // smallest zoom at which cell numbers are drawn
  bool ShowBarStats = true;
  bool ShowVolumePanel = true;
  bool ShowHud = true;

  bool operator==(const ChartView& other) const;
};

std::string ToString(const ChartView& view);

}  // namespace vc::core
