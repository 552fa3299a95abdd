/*
 * Turns strong order blocks into limit entry plans. Plan asks Signals for the untouched, newly
 * confirmed blocks and passes each one to Build, which works out the prices or gives nothing. The
 * functions keep no state, so a block gives the same plan on each call until it is touched or
 * grows too old; leaving out repeats is up to the caller.
 */
#include "core/strategies/StrongObPlanner.h"

#include <unordered_map>

#include "core/strategies/RangePlanner.h"
#include "core/structure/StrongObIndicator.h"
#include "core/util/TickRounding.h"

namespace vc::core {

std::vector<StrongObSignal> StrongObPlanner::Signals(std::span<const FootprintCandle> candles,
                                                     const StrongObSettings& ob,
                                                     Detector detector) {
  if (candles.size() < 3) return {};
  const auto count = static_cast<int64_t>(candles.size());
  std::unordered_map<double, int32_t> index_of_time;
  index_of_time.reserve(candles.size());
  for (size_t i = 0; i < candles.size(); ++i) {
    index_of_time[candles[i].OpenTime] = static_cast<int32_t>(i);  // the later index wins
  }
  std::vector<StrongObSignal> fresh;
  for (const SwingOrderBlock& block :
       (detector ? detector : &StrongObIndicator::StrongBlocks)(candles, ob)) {
    if (block.TouchTime) continue;
    const auto found = index_of_time.find(block.StartTime);
    if (found == index_of_time.end()) continue;
    // With 100 candles, a block on candle 97 is confirmed at 99, the newest index.
    const int64_t confirmed = int64_t{found->second} + 2;
    if (confirmed < count - 1 - RangePlanner::MaxSignalAgeCandles) continue;
    fresh.push_back({block, static_cast<int32_t>(confirmed)});
  }
  return fresh;
}

std::vector<EntryPlan> StrongObPlanner::Plan(std::span<const FootprintCandle> candles,
                                             const StrongObSettings& ob,
                                             const AutoStrategySettings& settings, double tick,
                                             std::optional<double> last_price, Detector detector) {
  // Written as a negation so that a NaN tick is refused too.
  if (!(tick > 0)) return {};
  std::vector<EntryPlan> plans;
  for (const StrongObSignal& signal : Signals(candles, ob, detector)) {
    if (std::optional<EntryPlan> plan =
            Build(signal.Block, signal.ConfirmedIndex, settings, tick, last_price)) {
      plans.push_back(std::move(*plan));
    }
  }
  return plans;
}

std::optional<EntryPlan> StrongObPlanner::Build(const SwingOrderBlock& block,
                                                int32_t confirmed_index,
                                                const AutoStrategySettings& settings, double tick,
                                                std::optional<double> last_price) {
  const bool buy = block.IsBullish;
  const double dir = buy ? 1 : -1;
  // A bullish block from 100.00 to 101.00 with a tick of 0.25 gives entry 101.25, stop 100.50 and
  // risk 0.75; a RiskReward of 2 puts the target at 102.75.
  const double entry = RoundToTickHalfEven(buy ? block.High + tick : block.Low - tick, tick);
  const double stop = RoundToTickHalfEven((block.High + block.Low) / 2, tick);
  // dir makes the risk positive for sells as well, so one check serves both sides.
  const double risk = (entry - stop) * dir;
  // In ticks with a little slack: a risk of exactly one tick is accepted whatever the tick size.
  if (!(risk / tick >= 1 - 1e-9)) return std::nullopt;
  const double target = RoundToTickHalfEven(entry + dir * risk * settings.RiskReward, tick);
  // With no last price known this check is skipped and the plan stands.
  if (last_price && (buy ? entry >= *last_price : entry <= *last_price)) return std::nullopt;
  return EntryPlan{
      block.StartTime, buy ? Side::Buy : Side::Sell, entry, stop, target, confirmed_index,
      std::nullopt};
}

}  // namespace vc::core
