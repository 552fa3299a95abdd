/*
 * Turns one or two marked candle times into a profile range. The first Mark stores its time; a
 * second Mark or CompleteFromSwing takes it out again, so nothing stays pending even when no range
 * results.
 */
#include "VelmorinCharts.App/chart/ProfileRangeMarker.h"

#include <algorithm>
#include <utility>

#include "core/structure/SwingRange.h"

namespace vc::app {

std::optional<core::ProfileRange> ProfileRangeMarker::Mark(double candle_time,
                                                           const core::CandleList& candles,
                                                           double bar_seconds) {
  if (!pending_) {
    pending_ = candle_time;
    return std::nullopt;
  }
  const double start = *std::exchange(pending_, std::nullopt);
  const int32_t count = candles.Count();
  // Judged on the later candle, so the order of the two marks does not matter.
  const double end = std::max(start, candle_time);
  // With 10 candles the later mark is compared with the open time of candle 8; with fewer than two
  // candles the range is not live.
  const bool live = count >= 2 && !(end < candles[count - 2].OpenTime);
  return core::RangeProfile::RangeBetween(start, candle_time, bar_seconds, live);
}

std::optional<core::ProfileRange> ProfileRangeMarker::CompleteFromSwing(
    const core::CandleList& candles, double bar_seconds) {
  if (!pending_) return std::nullopt;
  const double start = *std::exchange(pending_, std::nullopt);
  return core::SwingRange::Find(candles, start, bar_seconds);
}

bool ProfileRangeMarker::JustMarked(uint64_t timestamp_ms) const {
  // After a mark at 1000, 1599 still counts and 1600 does not.
  return last_mark_ && timestamp_ms >= *last_mark_ && timestamp_ms - *last_mark_ < QuietMs;
}

}  // namespace vc::app
