/*
 * Converts between UTC calendar days and Unix time by counting whole days of 86400 seconds.
 */
#include "core/replay/TapeDates.h"

namespace vc::core {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

int64_t DayStartUnixMilliseconds(CalendarDate date) {
  return static_cast<int64_t>(std::chrono::sys_days(date).time_since_epoch().count()) *
         kSecondsPerDay * 1000;
}

CalendarDate UtcDateOfSeconds(int64_t seconds) {
  int64_t days = seconds / kSecondsPerDay;
  // For −1 second the quotient is 0 and the remainder −1, so days becomes −1, which is 1969-12-31.
  if (seconds % kSecondsPerDay < 0) --days;  // floor, so times before 1970 keep their day
  return CalendarDate(std::chrono::sys_days(std::chrono::days(days)));
}

}  // namespace vc::core
