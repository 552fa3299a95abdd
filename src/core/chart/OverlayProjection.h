#pragma once

#include <cstdint>
#include <utility>

#include "core/chart/FootprintLayout.h"
#include "core/marketdata/CandleList.h"

namespace vc::core {

// A span of Unix seconds.
struct TimeRange {
  double Start = 0;
  double End = 0;

  bool operator==(const TimeRange&) const = default;
};

// Maps times and prices to pixels of one frame, for everything drawn over the candles
// (indicator overlays, drawings, trade marks, ranges). Built per frame from the frame's
// candles, layout and bar length; an immutable value that any thread may use.
class OverlayProjection {
 public:
  OverlayProjection(CandleList candles, const FootprintLayout& layout, double bar_seconds)
      : candles_(std::move(candles)), bar_seconds_(bar_seconds), layout_(layout) {}

  const CandleList& Candles() const { return candles_; }
  const FootprintLayout& Layout() const { return layout_; }
  double BarSeconds() const { return bar_seconds_; }

  // Index of the last candle opening at or before time; -1 before the first candle.
  int32_t LastIndexAtOrBefore(double time) const;
  // Fractional candle index of a time. Before the first candle and after the last one the
  // index is extrapolated in whole bar lengths; a time in a gap between two candles stays
  // inside the earlier candle's column (at most index + 0.999).
  double IndexOfTime(double time) const;
  // x of a time at the centre of the candle body, which stands at the left of its column.
  double XOfTime(double time) const {
    return (IndexOfTime(time) - layout_.StartIndex + layout_.LeftPadColumns) * layout_.ColumnPitch +
           layout_.LeftInset + layout_.BodyWidth * 0.5;
  }
  // y of the centre of a price's row.
  double YOfPrice(double price) const {
    return layout_.PriceToTop(price) + layout_.RowHeight * 0.5;
  }
  // The times worth drawing: from two bars before the first visible candle to 20 bars after
  // the last one, or to the right edge of the control when that lies further. Needs at least
  // one visible candle (every layout ChartGeometry::Compute gives has one).
  TimeRange VisibleTime() const;
  // True when the interval between the two times lies wholly outside VisibleTime().
  bool IsOutsideVisibleTime(double a, double b) const;

 private:
  CandleList candles_;
  double bar_seconds_;
  FootprintLayout layout_;
};

}  // namespace vc::core
