/*
 * Turns scanner output into entry plans in two steps: Plan scans the same candles for ranges and
 * for patterns, then Select filters and merges both lists. Range plans go in first, so they win
 * over a pattern plan at nearly the same price. The result follows that order and is not sorted by
 * price.
 */
#include "core/strategies/RangePlanner.h"

#include <algorithm>
#include <cmath>

#include "core/structure/PatternScanner.h"
#include "core/structure/RangeScanner.h"

namespace vc::core {
namespace {

// Issued on the last or the second-to-last candle, and not at or through the last price.
template <typename Plan>
bool Plannable(const Plan& plan, int64_t count, std::optional<double> last_price) {
  // With 10 candles the limit is 10 - 1 - 1 = 8, so indexes 8 and 9 pass.
  if (plan.IssuedIndex < count - 1 - RangePlanner::MaxSignalAgeCandles) return false;
  if (last_price &&
      (plan.Side == Side::Buy ? plan.Entry >= *last_price : plan.Entry <= *last_price)) {
    return false;
  }
  return true;
}

}  // namespace

std::vector<EntryPlan> RangePlanner::Plan(std::span<const FootprintCandle> candles,
                                          const RangeStrategySettings& ranges, double tick,
                                          std::optional<double> last_price) {
  // Written as a negation so that a NaN tick is refused too.
  if (candles.size() < 3 || !(tick > 0)) return {};
  const RangeScan range_scan = RangeScanner::Scan(candles, ranges, tick);
  const PatternScan pattern_scan = PatternScanner::Scan(candles, ranges, tick);
  return Select(range_scan.Plans, pattern_scan.Plans, candles, tick, last_price);
}

std::vector<EntryPlan> RangePlanner::Select(std::span<const RangePlan> range_plans,
                                            std::span<const PatternPlan> pattern_plans,
                                            std::span<const FootprintCandle> candles, double tick,
                                            std::optional<double> last_price) {
  const auto count = static_cast<int64_t>(candles.size());
  std::vector<EntryPlan> result;
  for (const RangePlan& plan : range_plans) {
    if (Plannable(plan, count, last_price)) result.push_back(plan.ToEntryPlan(candles));
  }
  for (const PatternPlan& plan : pattern_plans) {
    if (!Plannable(plan, count, last_price)) continue;
    EntryPlan entry = plan.ToEntryPlan(candles);
    // Also compares with pattern plans kept earlier in this loop. With a tick of 0.25, buys at
    // 100.00 and 100.25 both stay, as the distance must be under a tick.
    const bool near_one =
        std::any_of(result.begin(), result.end(), [&entry, tick](const EntryPlan& kept) {
          return kept.Side == entry.Side && std::fabs(kept.Entry - entry.Entry) < tick;
        });
    if (!near_one) result.push_back(std::move(entry));
  }
  return result;
}

}  // namespace vc::core
