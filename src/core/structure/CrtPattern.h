#pragma once

#include <span>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/structure/CrtResult.h"
#include "core/structure/TrendHistory.h"

namespace vc::core {

// Candle-range setups of a candle list.
class CrtPattern {
 public:
  // The setups among the last lookback_bars candles (all of them when lookback_bars < 1) that
  // offer at least risk_reward, filtered by the trend history when one is given. Pure; runs on
  // the calling thread.
  //
  // For now no setup is recognised and the result is always empty; the pattern finder fills this
  // in without changing the interface.
  static std::vector<CrtResult> ComputePatterns(std::span<const FootprintCandle> candles,
                                                double tick_size, double risk_reward,
                                                int lookback_bars, const TrendHistory* trend);
};

}  // namespace vc::core
