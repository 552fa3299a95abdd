#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/strategies/AutoStrategySettings.h"
#include "core/strategies/EntryPlan.h"
#include "core/structure/StrongObSettings.h"
#include "core/structure/SwingOrderBlock.h"

namespace vc::core {

// A fresh strong order block and the index of the candle that confirmed it.
struct StrongObSignal {
  SwingOrderBlock Block;
  int32_t ConfirmedIndex = 0;

  bool operator==(const StrongObSignal&) const = default;
};

// The entries of the Strong OB strategy: one limit a tick outside every fresh, untouched strong
// order block confirmed on the newest candles, the stop in the block's middle and the target at
// RiskReward times the risk. Pure; safe on several threads at once.
class StrongObPlanner {
 public:
  // The block finder, StrongObIndicator::StrongBlocks unless a test stands in for it.
  using Detector = std::vector<SwingOrderBlock> (*)(std::span<const FootprintCandle> candles,
                                                    const StrongObSettings& settings);

  // The untouched blocks confirmed (two candles after the block candle) on the last or the
  // second-to-last candle; nothing for fewer than 3 candles.
  static std::vector<StrongObSignal> Signals(std::span<const FootprintCandle> candles,
                                             const StrongObSettings& ob,
                                             Detector detector = nullptr);
  // The plans of those signals; nothing for a tick of 0 or less. last_price: the last trade,
  // when known.
  static std::vector<EntryPlan> Plan(std::span<const FootprintCandle> candles,
                                     const StrongObSettings& ob,
                                     const AutoStrategySettings& settings, double tick,
                                     std::optional<double> last_price, Detector detector = nullptr);
  // The plan of one signal; none when its risk is under a tick or the entry would fill at once.
  static std::optional<EntryPlan> Build(const SwingOrderBlock& block, int32_t confirmed_index,
                                        const AutoStrategySettings& settings, double tick,
                                        std::optional<double> last_price);
};

}  // namespace vc::core
