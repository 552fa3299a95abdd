/*
 * Loads a candle's recorded ticks and returns them only if their summed size matches the candle's
 * volume.
 */
#include "storage/CandleTicks.h"

#include <algorithm>
#include <cmath>

namespace vc::storage {
namespace {

constexpr double VolumeTolerance = 0.02;
constexpr double MinVolumeTolerance = 1;

}  // namespace

std::optional<std::vector<core::Tick>> TicksOf(const TickStore& store, const std::string& symbol,
                                               double bar_seconds,
                                               const core::FrozenCandle& candle) {
  std::vector<core::Tick> ticks =
      store.Load(symbol, candle.OpenTime, candle.OpenTime + bar_seconds);
  double recorded = 0;
  for (const core::Tick& tick : ticks) recorded += tick.Size;
  const double shown = candle.ShownVolume();
  // Shown 1000 allows a gap of 20, shown 10 a gap of 1. The negated test also refuses a NaN
  // volume.
  if (!(std::abs(recorded - shown) <= std::max(MinVolumeTolerance, shown * VolumeTolerance))) {
    return std::nullopt;
  }
  return ticks;
}

}  // namespace vc::storage
