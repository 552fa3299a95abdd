/*
 * Works out time windows, in seconds, for missing trades: one for the gap before the current
 * recording and a series of day-long ones further back.
 */
#include "core/marketdata/BackfillPlanner.h"

#include <algorithm>

namespace vc::core {

std::optional<BackfillWindow> BackfillPlanner::GapWindow(double earliest, double now,
                                                         std::optional<double> newest, double end) {
  double start = std::max(earliest, now - SecondsPerDay);
  // Starts one second past the newest stored trade so that it is not requested again.
  if (newest) start = std::max(start, *newest + 1);
  if (end > start) return BackfillWindow{start, end};
  return std::nullopt;
}

std::vector<BackfillWindow> BackfillPlanner::EarlierDayWindows(std::optional<double> oldest,
                                                               double now, int days) {
  const double floor = now - days * SecondsPerDay;
  const double top = oldest ? std::min(*oldest, now) : now;
  std::vector<BackfillWindow> windows;
  for (int i = 0; i < MaxEarlierDays; ++i) {
    const double window_end = top - i * SecondsPerDay;
    if (floor >= window_end) break;
    // The floor can shorten the last window: with two days and an oldest trade 43,200 seconds
    // before now, the second window covers only 43,200 seconds.
    windows.push_back({std::max(floor, window_end - SecondsPerDay), window_end});
  }
  return windows;
}

}  // namespace vc::core
