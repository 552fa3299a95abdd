#pragma once

#include <string>
#include <string_view>

#include "core/indicators/BarTimerSettings.h"
#include "core/indicators/Indicator.h"

namespace vc::core {

// The countdown of the forming candle shown in the chart's timer box. Pure functions of the
// values the renderer reads from its snapshot and the clock; times in seconds.
namespace BarTimer {

// Seconds until the candle of `period` seconds opened at `open_time` closes, in (0, period]; past
// the candle's end it counts down the period that `now` falls in.
double SecondsLeft(double open_time, double period, double now);
// "mm:ss" below an hour, "h:mm:ss" from an hour on; seconds are rounded up, NaN and negatives
// count as 0 and the count stops at the largest 32-bit integer.
std::string Format(double seconds);
bool IsWarning(const BarTimerSettings& settings, double seconds_left);
// The elapsed fraction of the candle, 0 .. 1.
double Progress(double seconds_left, double period);

}  // namespace BarTimer

// The catalog entry of the timer box: it only carries the settings, the chart draws the box.
class BarTimerIndicator final : public IndicatorOf<BarTimerSettings> {
 public:
  std::string_view Key() const override { return "bar_timer"; }
  std::string_view Title() const override { return "Bar Timer"; }
  bool AllowsSeveral() const override { return false; }
};

}  // namespace vc::core
