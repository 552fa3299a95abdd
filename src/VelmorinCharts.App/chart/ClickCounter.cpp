/*
 * Extends or restarts a click series by comparing each press with the one before it.
 */
#include "VelmorinCharts.App/chart/ClickCounter.h"

#include <algorithm>
#include <cmath>

namespace vc::app {

int32_t ClickCounter::Press(QPointF point, uint64_t timestamp_ms, int32_t interval_ms) {
  int32_t count = 1;
  // The order check comes first because unsigned subtraction would wrap for an earlier timestamp.
  // Presses at 1000 and 1300 with an interval of 400 count as 1 and 2.
  if (last_ && timestamp_ms >= last_->Timestamp &&
      timestamp_ms - last_->Timestamp <= static_cast<uint64_t>(std::max(interval_ms, 0)) &&
      std::abs(point.x() - last_->Point.x()) <= Slop &&
      std::abs(point.y() - last_->Point.y()) <= Slop) {
    count = last_->Count + 1;
  }
  last_ = Last{point, timestamp_ms, count};
  return count;
}

}  // namespace vc::app
