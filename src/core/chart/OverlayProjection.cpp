/*
 * Converts times to fractional candle indices by binary search and derives from the layout which
 * times are worth drawing.
 */
#include "core/chart/OverlayProjection.h"

#include <algorithm>

namespace vc::core {
namespace {

// A time in a gap after a candle stays just inside that candle's column.
constexpr double kLastFractionInColumn = 0.999;

}  // namespace

// Needs the candles in ascending open time. With opens 0, 60 and 120 and time 70, the search ends
// at low = 2 and returns 1.
int32_t OverlayProjection::LastIndexAtOrBefore(double time) const {
  int32_t low = 0;
  int32_t high = candles_.Count();  // first index whose open time is after time
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    if (candles_[mid].OpenTime <= time) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low - 1;
}

double OverlayProjection::IndexOfTime(double time) const {
  const int32_t count = candles_.Count();
  if (count == 0) return 0;
  const int32_t i = LastIndexAtOrBefore(time);
  // Negative before the first candle: 120 s early with 60 s bars gives -2.
  if (i < 0) return (time - candles_[0].OpenTime) / bar_seconds_;
  const double within = (time - candles_[i].OpenTime) / bar_seconds_;
  if (i == count - 1) return i + within;
  // The cap matters when the next candle opens more than a bar later: 300 s past the open of a 60
  // s candle gives within = 5, held at 0.999.
  return i + std::min(kLastFractionInColumn, within);
}

TimeRange OverlayProjection::VisibleTime() const {
  const double first = candles_[layout_.StartIndex].OpenTime;
  // EndIndex is exclusive, so the last visible candle is the one before it.
  const double last = candles_[layout_.EndIndex - 1].OpenTime;
  const double columns = std::max(0.0, layout_.Width / layout_.ColumnPitch);
  return {first - 2 * bar_seconds_,
          std::max(last + 20 * bar_seconds_, first + bar_seconds_ * columns)};
}

bool OverlayProjection::IsOutsideVisibleTime(double a, double b) const {
  const TimeRange visible = VisibleTime();
  return visible.Start > std::max(a, b) || visible.End < std::min(a, b);
}

}  // namespace vc::core
