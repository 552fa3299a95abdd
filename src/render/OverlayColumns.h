#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/chart/FootprintLayout.h"
#include "core/chart/OverlayProjection.h"
#include "core/marketdata/ChartSnapshot.h"
#include "core/util/Rounding.h"

// Where the times of indicator overlays stand among the candle columns of a frame.
namespace vc::render::OverlayColumns {

// The bar length of the snapshot's timeframe in seconds; 0 when it has none.
inline double BarSeconds(const core::ChartSnapshot& snapshot) {
  return snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0;
}

// The layout shows at least one candle of the list and the bar length is known, as an overlay
// projection needs: a layout made for other candles must not reach past this list.
inline bool CanProject(const core::CandleList& candles, const core::FootprintLayout& layout,
                       double bar_seconds) {
  return bar_seconds > 0 && layout.StartIndex >= 0 && layout.StartIndex < layout.EndIndex &&
         layout.EndIndex <= candles.Count() && layout.ColumnPitch > 0;
}

// The column of a time: its fractional candle index rounded to the nearest, halves to even.
inline int32_t IndexOf(const core::OverlayProjection& projection, double time) {
  return core::SaturatingToInt32(core::RoundHalfEven(projection.IndexOfTime(time)));
}

inline bool IsVisible(int32_t index, const core::FootprintLayout& layout) {
  return layout.StartIndex <= index && index < layout.EndIndex;
}

// Open times beyond which a time's column lies outside the columns first … last: a time before
// the open of candle first − 1 falls left of first, one from the open of candle last + 1 on right
// of last. Long series pass over such points without searching the candles.
struct ColumnTimes {
  double Before = -std::numeric_limits<double>::infinity();
  double From = std::numeric_limits<double>::infinity();

  bool Excludes(double time) const { return time < Before || time >= From; }
};

inline ColumnTimes TimesAround(const core::CandleList& candles, int32_t first, int32_t last) {
  ColumnTimes times;
  if (first >= 1 && first - 1 < candles.Count()) times.Before = candles[first - 1].OpenTime;
  if (last >= -1 && last + 1 < candles.Count()) times.From = candles[last + 1].OpenTime;
  return times;
}

// Coordinates beyond this distance are pulled in to it: Qt's rasteriser works in fixed point and
// overflows long before a double does, and nothing that far off the chart shows anyway. A part
// starting a year before the first candle still ends where it should.
inline constexpr double FarOff = 1e6;
inline double Pulled(double coordinate) { return std::clamp(coordinate, -FarOff, FarOff); }

}  // namespace vc::render::OverlayColumns
