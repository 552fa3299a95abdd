#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/replay/ReplayResult.h"
#include "core/replay/ReplayTrade.h"

namespace vc::core {

// Sums up a back-test's trades. Days, months and hours are Madrid time. Pure.
class ReplayStatistics {
 public:
  // commission_per_trade: the commission of one round trip for the contracts traded; it only
  // feeds CommissionsDollars. An empty list gives every number 0.
  static ReplayStats Compute(std::span<const ReplayTrade> trades, double commission_per_trade);
  // One row per key, ordered by the key's bytes.
  static std::vector<PeriodStats> Group(std::span<const ReplayTrade> trades,
                                        const std::function<std::string(const ReplayTrade&)>& key);
};

}  // namespace vc::core
