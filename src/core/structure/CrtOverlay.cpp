/*
 * Maps CRT setups from times and prices to pixel boxes for one frame. Layout finds the candle
 * indices of a setup's range, sweep and end times with LowerBound, cuts that span to the drawn
 * columns, and converts the indices to x and the levels to y through the FootprintLayout. It keeps
 * no state between calls, so each frame is laid out from its arguments alone. The candles must be
 * in ascending order of open time, or the searches return wrong columns.
 */
#include "core/structure/CrtOverlay.h"

#include <algorithm>

#include "core/marketdata/PriceMath.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool CrtBox::operator==(const CrtBox& other) const {
  return Direction == other.Direction && Status == other.Status && Closed == other.Closed &&
         Hit == other.Hit && SameDouble(Left, other.Left) && SameDouble(Right, other.Right) &&
         SameDouble(SweepLeft, other.SweepLeft) && SameDouble(RangeTop, other.RangeTop) &&
         SameDouble(RangeBottom, other.RangeBottom) && SameDouble(EntryY, other.EntryY) &&
         SameDouble(StopY, other.StopY) && SameDouble(TargetY, other.TargetY);
}

// Without a hit the field is written as an empty text.
std::string ToString(const CrtBox& box) {
  return RecordText("CrtBox")
      .Field("Direction", box.Direction)
      .Raw("Status", ToString(box.Status))
      .Field("Closed", box.Closed)
      .Raw("Hit", box.Hit ? ToString(*box.Hit) : std::string())
      .Field("Left", box.Left)
      .Field("Right", box.Right)
      .Field("SweepLeft", box.SweepLeft)
      .Field("RangeTop", box.RangeTop)
      .Field("RangeBottom", box.RangeBottom)
      .Field("EntryY", box.EntryY)
      .Field("StopY", box.StopY)
      .Field("TargetY", box.TargetY)
      .Str();
}

// With candles opening at 100, 200 and 300, time 200 gives 1, 250 gives 2 and 350 gives 3, the
// count. Callers must therefore be ready for an index past the end.
int32_t CrtOverlay::LowerBound(const CandleList& candles, double time) {
  int32_t lo = 0;
  int32_t hi = candles.Count();
  // Candles before lo open earlier than the time and those from hi on do not; the loop ends when
  // the two meet at the boundary.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (time > candles[mid].OpenTime) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

std::vector<CrtBox> CrtOverlay::Layout(std::span<const CrtResult> results,
                                       const CandleList& candles, const FootprintLayout& layout,
                                       const CrtSettings* settings) {
  std::vector<CrtBox> boxes;
  // An empty list would also leave no last index to limit the end to.
  if (results.empty() || candles.empty()) return boxes;
  const CrtSettings defaults;
  const CrtSettings& shown = settings ? *settings : defaults;
  const int32_t last = candles.Count() - 1;
  // The top of the price's row plus half its height, which puts a level in the middle of its row.
  const auto row_centre = [&layout](double price) {
    return layout.TicksToTop(PriceMath::PriceToTicks(price, layout.TickSize)) +
           layout.RowHeight / 2;
  };
  for (const CrtResult& result : results) {
    if (result.Status == CrtStatus::Invalidated && !shown.ShowInvalidated) continue;
    if (result.Status == CrtStatus::Pending && !shown.ShowPending) continue;
    const int32_t range_index = LowerBound(candles, result.RangeTime);
    const int32_t sweep_index = LowerBound(candles, result.SweepTime);
    // An end time after the newest candle's opening yields the count, so it is pulled back to the
    // last candle.
    const int32_t end_index = std::min(last, LowerBound(candles, result.EndTime));
    // EndIndex is exclusive. With columns 10 to 19 drawn (StartIndex 10, EndIndex 20), a setup
    // over candles 5 to 9 or one starting at 20 is skipped, while 5 to 12 is kept and cut to 10 to
    // 12.
    if (end_index < layout.StartIndex || range_index >= layout.EndIndex) continue;
    const int32_t left = std::max(layout.StartIndex, range_index);
    const int32_t right = std::min(layout.EndIndex - 1, end_index);
    if (left > right) continue;  // nothing of the setup is drawn (an empty visible window)
    // A sweep candle scrolled out of view is moved to the nearest drawn column. The clamp requires
    // left <= right, which the check above ensures.
    const int32_t sweep = std::clamp(sweep_index, left, right);
    // Right adds a column width because ColumnLeft gives the left edge, so a setup cut to one
    // column still has that column's width.
    boxes.push_back(CrtBox{.Direction = result.Direction,
                           .Status = result.Status,
                           .Closed = result.Closed,
                           .Hit = result.Hit,
                           .Left = layout.ColumnLeft(left),
                           .Right = layout.ColumnLeft(right) + layout.ColumnWidth,
                           .SweepLeft = layout.ColumnLeft(sweep),
                           .RangeTop = row_centre(result.RangeHigh),
                           .RangeBottom = row_centre(result.RangeLow),
                           .EntryY = row_centre(result.EntryLevel),
                           .StopY = row_centre(result.StopLevel),
                           .TargetY = row_centre(result.TargetLevel)});
  }
  return boxes;
}

}  // namespace vc::core
