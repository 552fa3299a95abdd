#pragma once

#include <span>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/structure/RangePlan.h"
#include "core/structure/RangeStrategySettings.h"
#include "core/structure/TrackedRange.h"

namespace vc::core {

// Finds the horizontal consolidation ranges that follow a strong impulse and issues their trade
// plans: false breakouts, breakout retests and, optionally, both edges at validation. A pure
// function of the candles and the settings: every call rescans the whole list, so the plans of
// any prefix of the candles are reproducible.
class RangeScanner {
 public:
  // Candles oldest first; only OpenTime, Open, High, Low and Close are read. Nothing for an empty
  // list or a tick size of 0 or less.
  static RangeScan Scan(std::span<const FootprintCandle> candles,
                        const RangeStrategySettings& settings, double tick_size);

  // The running mean of the true ranges for the first `period` candles, then Wilder's smoothing.
  static std::vector<double> Atr(std::span<const FootprintCandle> candles, int32_t period);

  static double BodyTop(const FootprintCandle& candle) {
    return candle.Open > candle.Close ? candle.Open : candle.Close;
  }
  static double BodyBottom(const FootprintCandle& candle) {
    return candle.Open < candle.Close ? candle.Open : candle.Close;
  }

  // The stop distance of range trades and breakouts: the share of the height on the tick grid,
  // at least MinStopTicks ticks.
  static double StopDistance(const TrackedRange& range, const RangeStrategySettings& settings,
                             double tick_size);
};

}  // namespace vc::core
