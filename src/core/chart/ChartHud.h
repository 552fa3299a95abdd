#pragma once

#include <string>

#include "core/marketdata/FrozenCandle.h"

namespace vc::core {

// The one-line summary of a candle in the chart's head-up display. Pure; any thread.
class ChartHud {
 public:
  // "dd/MM HH:mm  O 6800.00  H 6801.50  L 6799.75  C 6801.00  Δ -12  V 1534": the open time as
  // local time with the current locale's date and time separators, prices with `decimals`
  // fixed decimals and numbers in the invariant culture. V is the volume traded at the
  // candle's levels.
  static std::string Describe(const FrozenCandle& candle, int decimals);
  // "+0.##;-0.##;+0": at most two decimals, a plus sign for zero and positive values.
  static std::string FormatSigned(double value);
  // "0.##".
  static std::string FormatPlain(double value);
};

}  // namespace vc::core
