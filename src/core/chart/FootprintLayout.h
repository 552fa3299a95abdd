#pragma once

#include <cstdint>
#include <string>

#include "core/marketdata/PriceMath.h"

namespace vc::core {

// Where everything of one chart frame lies, computed by ChartGeometry::Compute from the candles
// and a ChartView. Coordinates are device-independent pixels from the top left of the chart
// control. Copied by value into every draw call.
//
// Vertically, from the top: the price area (PlotHeight), the oscillator panels
// (OscillatorHeight), the volume panel (VolumeHeight, from VolumeTop), then the summary band
// (34 px) and the time axis (26 px) at the bottom. Horizontally the price axis starts at
// AxisLeft; columns are laid out from LeftInset so that they end flush at the axis.
struct FootprintLayout {
  int32_t StartIndex = 0;      // index in the candle list of the first visible candle
  int32_t EndIndex = 0;        // one past the last visible candle
  double ColumnWidth = 0;      // width of a candle's column; footprint cells span it
  double ColumnPitch = 0;      // distance between the left edges of neighbouring columns
  double BodyWidth = 0;        // width of the candle body, drawn at the left of its column
  double RowHeight = 0;        // height of one price row (one tick)
  double PlotHeight = 0;       // height of the price area, from the top of the control
  double VolumeHeight = 0;     // height of the volume panel, 0 when hidden
  double AxisLeft = 0;         // x of the left edge of the price axis
  double Width = 0;            // control width
  double Height = 0;           // control height
  int32_t HighestTicks = 0;    // price in ticks of the top row
  int32_t LowestTicks = 0;     // price in ticks of the bottom row
  double TickSize = 0;         // tick size the ticks refer to
  bool ShowNumbers = false;    // numbers are drawn inside footprint cells
  bool ShowFootprint = false;  // footprint cells are drawn, otherwise plain candles
  double LeftPadColumns = 0;   // empty columns in front of the first visible candle
  bool ShowBarStats = false;
  bool ShowHud = false;
  double LeftInset = 0;          // pixels left empty at the left edge
  double OscillatorHeight = 0;   // total height of the oscillator panels, 0 when none
  int32_t OscillatorPanels = 0;  // number of oscillator panels, 0 when OscillatorHeight is 0

  int32_t VisibleCount() const { return EndIndex - StartIndex; }
  // The y where the volume panel starts, below the oscillator panels.
  double VolumeTop() const { return PlotHeight + OscillatorHeight; }
  double OscillatorPanelHeight() const {
    return OscillatorPanels > 0 ? OscillatorHeight / OscillatorPanels : 0;
  }
  // y of the top edge of the row of a price in ticks.
  double TicksToTop(int32_t ticks) const {
    return (static_cast<double>(HighestTicks) - ticks) * RowHeight;
  }
  double PriceToTop(double price) const {
    return TicksToTop(PriceMath::PriceToTicks(price, TickSize));
  }
  // x of the left edge of a candle's column.
  double ColumnLeft(int32_t index) const {
    return (static_cast<double>(index) - StartIndex + LeftPadColumns) * ColumnPitch + LeftInset;
  }

  bool operator==(const FootprintLayout& other) const;
};

std::string ToString(const FootprintLayout& layout);

}  // namespace vc::core
