/*
 * Works out the time left in a candle, its text, its warning state and its progress. SecondsLeft
 * supplies the value the other functions take. A period of 0 makes it NaN, which Format shows as
 * "00:00", IsWarning rejects and Progress turns into 0.
 */
#include "core/indicators/BarTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace vc::core::BarTimer {

double SecondsLeft(double open_time, double period, double now) {
  double remainder = std::fmod(now - open_time, period);
  // fmod keeps the sign of its first argument, so a clock behind the open time needs a shift: 10
  // seconds early with period 60 gives -10, then 50, and 10 seconds are left.
  if (remainder < 0) remainder += period;
  return period - remainder;
}

std::string Format(double seconds) {
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // Rounding comes before the split into parts, so 59.2 becomes 60 and reads "01:00", and 3599.5
  // reads "1:00:00".
  const double rounded = std::ceil(seconds);
  // NaN fails both comparisons and stays 0.
  int64_t s = 0;
  if (rounded >= kMax) {
    s = static_cast<int64_t>(kMax);
  } else if (rounded > 0) {
    s = static_cast<int64_t>(rounded);
  }
  const int64_t h = s / 3600;
  const int64_t m = (s % 3600) / 60;
  const int64_t x = s % 60;
  char text[32];
  if (h <= 0) {
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(m),
                  static_cast<long long>(x));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(h),
                  static_cast<long long>(m), static_cast<long long>(x));
  }
  return text;
}

bool IsWarning(const BarTimerSettings& settings, double seconds_left) {
  return settings.WarningSeconds > 0 && seconds_left <= settings.WarningSeconds;
}

double Progress(double seconds_left, double period) {
  const double progress = 1 - seconds_left / period;
  // Written as a negation so that NaN also ends here. With 15 of 60 seconds left the result is
  // 0.75.
  if (!(progress > 0)) return 0;
  return std::min(progress, 1.0);
}

}  // namespace vc::core::BarTimer
