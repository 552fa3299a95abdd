#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/replay/CandleSeries.h"
#include "core/replay/ReplayProgress.h"
#include "core/replay/WorkerPool.h"
#include "core/strategies/StrongObPlanner.h"
#include "core/structure/StrongObSettings.h"
#include "core/structure/SwingOrderBlock.h"

namespace vc::core {

// One Strong OB signal of the back-test: the block and the series index of the candle that
// confirmed it.
struct ObSignal {
  SwingOrderBlock Block;
  int32_t ConfirmedIndex = 0;

  bool operator==(const ObSignal&) const = default;
};

std::string ToString(const ObSignal& signal);

// The Strong OB signals of every candle of a series: what the live strategy would see with that
// candle as the newest of a window of WindowCandles candles. Depends only on the series and the
// order-block settings. Immutable.
class SignalSet {
 public:
  static constexpr int32_t WindowCandles = 150;
  static constexpr int32_t ChunkCandles = 4000;

  SignalSet(StrongObSettings settings, std::vector<std::optional<std::vector<ObSignal>>> by_candle)
      : settings_(std::move(settings)), by_candle_(std::move(by_candle)) {}

  // Chunks of ChunkCandles candles run on the pool at once, each reading the window − 1 candles
  // before it as well, so the result equals one window sliding one candle at a time. The window
  // is a view over each chunk's candles, never a copy. Progress is reported from the workers
  // after each chunk; a stop request ends in OperationCanceledError. The detector stands in for
  // the strong-block search in tests.
  static SignalSet Compute(const CandleSeries& series, const StrongObSettings& settings,
                           int32_t window_candles, const ReplayProgressSink& progress,
                           std::stop_token stop, const WorkerPool& pool = WorkerPool(),
                           StrongObPlanner::Detector detector = nullptr);

  const StrongObSettings& Settings() const { return settings_; }
  // Element k: the signals reported with candle k newest, in the planner's order; none when
  // there were none.
  const std::vector<std::optional<std::vector<ObSignal>>>& ByCandle() const { return by_candle_; }

 private:
  StrongObSettings settings_;
  std::vector<std::optional<std::vector<ObSignal>>> by_candle_;
};

}  // namespace vc::core
