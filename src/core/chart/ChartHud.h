#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/chart/CrosshairInfo.h"
#include "core/marketdata/ChartSnapshot.h"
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
  // The candle the HUD describes: the crosshair's when it is over one of the candles, else the
  // last (the forming one, or the newest closed one); none without candles.
  static std::optional<int32_t> DescribedCandle(const CandleList& candles,
                                                const CrosshairInfo* crosshair);
  // The HUD's first line for a candle of the snapshot: "ES M5   " followed by Describe with the
  // decimals of the instrument's tick.
  static std::string Header(const ChartSnapshot& snapshot, int32_t index);
  // "+0.##;-0.##;+0": at most two decimals, a plus sign for zero and positive values.
  static std::string FormatSigned(double value);
  // "0.##".
  static std::string FormatPlain(double value);
};

}  // namespace vc::core
