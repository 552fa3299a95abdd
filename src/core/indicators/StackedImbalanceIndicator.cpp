/*
 * Finds runs of adjacent price levels with a buy or sell imbalance and draws each as a horizontal
 * line from its candle until a later candle trades at its price. ComputeClosed hands the closed
 * candles to Detect, which calls StacksOf for each candle and tracks which stacks are still
 * untouched, and BuildOverlay turns the outcome into segments. Candles must come in time order,
 * since a touch is looked for only in candles after the stack's own.
 */
#include "core/indicators/StackedImbalanceIndicator.h"

#include <algorithm>
#include <string>

#include "core/marketdata/ImbalanceRules.h"
#include "core/marketdata/PriceMath.h"

namespace vc::core {
namespace {

// Adapts a candle to the level lookup that ImbalanceRules takes. The lambda keeps a reference, so
// it must not outlive the candle, and it leaves buy and sell unset when it returns false.
auto LevelsOf(const FootprintCandle& candle) {
  return [&candle](int32_t ticks, double& buy, double& sell) {
    const PriceLevel* level = candle.Levels().Find(ticks);
    if (!level) return false;
    buy = level->BuyVolume;
    sell = level->SellVolume;
    return true;
  };
}

}  // namespace

bool StackedImbalanceIndicator::IsBuyImbalance(const FootprintCandle& candle, int32_t tick,
                                               double ratio, double min_volume) {
  return ImbalanceRules::IsBuyImbalance(LevelsOf(candle), tick, ratio, min_volume);
}

bool StackedImbalanceIndicator::IsSellImbalance(const FootprintCandle& candle, int32_t tick,
                                                double ratio, double min_volume) {
  return ImbalanceRules::IsSellImbalance(LevelsOf(candle), tick, ratio, min_volume);
}

// Sorting and removing duplicates first lets one pass build the runs: 5, 3, 4, 4, 9 becomes 3 to 5
// and 9 to 9.
std::vector<TickRun> StackedImbalanceIndicator::ContiguousRuns(std::vector<int32_t> ticks) {
  std::sort(ticks.begin(), ticks.end());
  ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
  std::vector<TickRun> runs;
  for (const int32_t tick : ticks) {
    // Widened to 64 bits so that adding 1 to the largest tick cannot overflow.
    if (!runs.empty() && int64_t{runs.back().High} + 1 == tick) {
      runs.back().High = tick;
    } else {
      runs.push_back(TickRun{tick, tick});
    }
  }
  return runs;
}

// With StackedLevels at 3, buy imbalances at ticks 100, 101 and 102 give one stack of length 3
// priced at tick 100. The same ticks as sell imbalances give a stack at 102, and a run of two
// gives none.
std::vector<StackedImbalance> StackedImbalanceIndicator::StacksOf(
    const FootprintCandle& candle, const StackedImbalanceSettings& settings) {
  std::vector<int32_t> buys;
  std::vector<int32_t> sells;
  for (const LevelMap::Entry& entry : candle.Levels()) {
    if (IsBuyImbalance(candle, entry.Ticks, settings.Ratio, settings.MinVolume)) {
      buys.push_back(entry.Ticks);
    }
    if (IsSellImbalance(candle, entry.Ticks, settings.Ratio, settings.MinVolume)) {
      sells.push_back(entry.Ticks);
    }
  }
  std::vector<StackedImbalance> stacks;
  const auto add_runs = [&](std::vector<int32_t> ticks, int32_t direction) {
    for (const TickRun& run : ContiguousRuns(std::move(ticks))) {
      if (run.Length() < settings.StackedLevels) continue;
      // A buy stack holds at its lowest level, a sell stack at its highest.
      const int32_t at = direction > 0 ? run.Low : run.High;
      stacks.push_back(StackedImbalance{direction, PriceMath::TicksToPrice(at, candle.TickSize),
                                        static_cast<int32_t>(run.Length()), candle.OpenTime,
                                        std::nullopt});
    }
  };
  add_runs(std::move(buys), 1);
  add_runs(std::move(sells), -1);
  return stacks;
}

// Touched stacks come first in the result, in the order they were touched, followed by those still
// untouched, which have no TouchedTime.
std::vector<StackedImbalance> StackedImbalanceIndicator::Detect(
    std::span<const FootprintCandle> candles, const StackedImbalanceSettings& settings) {
  std::vector<StackedImbalance> result;
  std::vector<StackedImbalance> untouched;
  for (const FootprintCandle& candle : candles) {
    size_t kept = 0;
    for (StackedImbalance& stack : untouched) {
      // The bounds are inclusive, so a candle whose low or high just equals the price counts as a
      // touch.
      if (candle.Low <= stack.Price && stack.Price <= candle.High) {
        stack.TouchedTime = candle.OpenTime;
        result.push_back(std::move(stack));
      } else {
        // Compacts the list in place: kept is at most the index being read, so no unread stack is
        // overwritten.
        untouched[kept++] = std::move(stack);
      }
    }
    untouched.resize(kept);
    // After the touches: a candle never touches its own stacks.
    std::vector<StackedImbalance> own = StacksOf(candle, settings);
    untouched.insert(untouched.end(), own.begin(), own.end());
  }
  result.insert(result.end(), untouched.begin(), untouched.end());
  return result;
}

OverlayPtr StackedImbalanceIndicator::BuildOverlay(const std::vector<StackedImbalance>& stacks,
                                                   double last_open_time, double bar_seconds) {
  OverlayBuilder builder;
  // Untouched stacks have no end of their own, so their lines run UntouchedBars bar lengths past
  // the last candle's open time.
  const double untouched_end = last_open_time + UntouchedBars * bar_seconds;
  for (const StackedImbalance& stack : stacks) {
    builder.Add(Segment{.StartTime = stack.StartTime,
                        .StartPrice = stack.Price,
                        .EndTime = stack.TouchedTime.value_or(untouched_end),
                        .EndPrice = stack.Price,
                        .Color = std::string(stack.Direction > 0 ? BuyColor : SellColor),
                        .Width = LineWidth});
  }
  return builder.Build();
}

OverlayPtr StackedImbalanceIndicator::ComputeClosed(
    const IndicatorInput& input, const StackedImbalanceSettings& settings) const {
  const auto& closed = input.Closed();
  if (closed.empty()) return Overlay::Empty();
  // Only closed candles create or touch stacks, while the end of untouched lines is measured from
  // the last entry of the full candle list.
  const std::span<const FootprintCandle> candles(closed.begin(), closed.size());
  return BuildOverlay(Detect(candles, settings), input.Candles().back().OpenTime,
                      input.Timeframe().Seconds);
}

}  // namespace vc::core
