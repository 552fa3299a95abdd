#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/marketdata/Tick.h"
#include "core/marketdata/Timeframe.h"

namespace vc::core {

// Simulated trades: a random walk of the bid on the instrument's tick grid with the ask one tick
// above, sizes drawn from a fixed table, and each trade hitting the bid or lifting the ask at
// random, so every trade classifies without ambiguity. The same seed gives the same trades with
// every standard library. Used by one thread at a time.
class SimulatedTickSource {
 public:
  // Moves of the walk in ticks: down and up with probability 1/6 each.
  static constexpr int32_t DriftSteps[6] = {-1, 0, 0, 0, 0, 1};
  static constexpr double Sizes[10] = {1, 1, 1, 2, 2, 3, 5, 8, 15, 30};

  // Without a seed the source seeds itself from the system.
  SimulatedTickSource(const Instrument& instrument, std::optional<int32_t> seed);

  // One trade at that time (Unix seconds).
  Tick Next(double time);
  // candles x ticks_per_candle trades evenly spaced over the `candles` periods before now.
  std::vector<Tick> InitialTicks(const Timeframe& timeframe, int candles, double now,
                                 int ticks_per_candle);
  // 1 to 6 trades, all at now.
  std::vector<Tick> Burst(double now);

 private:
  // Uniform in 0 .. bound - 1, mapped from the generator's raw output (unbiased).
  uint32_t UniformBelow(uint32_t bound);
  // Uniform in [0, 1) with 53 random bits.
  double UniformUnit();
  double Snap(double price) const;

  std::mt19937 random_;
  double tick_size_;
  double mid_price_;  // the current bid
};

}  // namespace vc::core
