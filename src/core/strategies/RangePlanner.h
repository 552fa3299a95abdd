#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/strategies/EntryPlan.h"
#include "core/structure/PatternPlan.h"
#include "core/structure/RangePlan.h"
#include "core/structure/RangeStrategySettings.h"

namespace vc::core {

// The entries of the ranges strategy: the plans the range and pattern scanners issued on the
// newest candles, as entry plans. Pure; safe on several threads at once.
class RangePlanner {
 public:
  // Signals and plans older than this many candles before the last one are not planned.
  static constexpr int32_t MaxSignalAgeCandles = 1;

  // Nothing for fewer than 3 candles or a tick of 0 or less. last_price: the last trade, when
  // known.
  static std::vector<EntryPlan> Plan(std::span<const FootprintCandle> candles,
                                     const RangeStrategySettings& ranges, double tick,
                                     std::optional<double> last_price);
  // The recent range plans that would not fill at once, then the recent pattern plans that would
  // not either and have no plan already taken of the same side less than a tick away.
  static std::vector<EntryPlan> Select(std::span<const RangePlan> range_plans,
                                       std::span<const PatternPlan> pattern_plans,
                                       std::span<const FootprintCandle> candles, double tick,
                                       std::optional<double> last_price);
};

}  // namespace vc::core
