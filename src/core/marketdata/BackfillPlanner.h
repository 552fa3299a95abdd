#pragma once

#include <optional>
#include <vector>

#include "core/marketdata/TickBackfill.h"

namespace vc::core {

// Which stretches of missed trades a back-fill run asks for.
class BackfillPlanner {
 public:
  static constexpr double SecondsPerDay = 86400;
  static constexpr int MaxEarlierDays = 7;

  // The hole between the newest stored trade (or the last day, whichever is later, and never
  // before `earliest`) and `end`, where the current recording began; none when it is empty.
  static std::optional<BackfillWindow> GapWindow(double earliest, double now,
                                                 std::optional<double> newest, double end);
  // Whole days before the oldest stored trade (or before now without one) down to
  // now - days x 86,400, newest first, at most seven.
  static std::vector<BackfillWindow> EarlierDayWindows(std::optional<double> oldest, double now,
                                                       int days);
};

}  // namespace vc::core
