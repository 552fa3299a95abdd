/*
 * Places the stop of a candle-range setup and turns down trades whose reward is too small for
 * their risk. The header's TrySweep calls StopBeyondSweep for each sweep it finds, and a missing
 * stop there means no setup. The TrendHistory overload of ComputePatterns hands over to the
 * template that cuts the window and runs the engine.
 */
#include "core/structure/CrtPattern.h"

#include <cmath>

#include "core/marketdata/PriceMath.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool CrtPattern::CrtSetup::operator==(const CrtSetup& other) const {
  return Direction == other.Direction && SameDouble(RangeTime, other.RangeTime) &&
         SameDouble(RangeHigh, other.RangeHigh) && SameDouble(RangeLow, other.RangeLow) &&
         SameDouble(SweepTime, other.SweepTime) && SameDouble(SweptExtreme, other.SweptExtreme) &&
         SameDouble(EntryLevel, other.EntryLevel) && SameDouble(StopLevel, other.StopLevel) &&
         SameDouble(TargetLevel, other.TargetLevel);
}

// Long example with tick 0.25: entry 100, swept low 98.25 and target 104 give stop 98, risk 2 and
// reward 4, a ratio of 2. A minimum of 2 returns 98, a minimum of 2.5 returns none.
std::optional<double> CrtPattern::StopBeyondSweep(double entry_level, double swept_extreme,
                                                  double target_level, bool is_bull,
                                                  double minimum_ratio, double tick_size) {
  const double reward = is_bull ? target_level - entry_level : entry_level - target_level;
  // Written as a negated comparison so that NaN is turned down as well.
  if (!(reward > 0)) return std::nullopt;
  double stop = is_bull ? swept_extreme - tick_size : swept_extreme + tick_size;
  // One tick off a grid price leaves binary noise (256.2 - 0.1 is 256.09999999999997), and a
  // candle low of 256.1 would then not reach the stop: drop the noise, never a real offset.
  if (tick_size > 0 && std::isfinite(tick_size)) {
    const double on_grid = RoundAwayFromZero(stop, PriceMath::DecimalsOf(tick_size));
    // Snaps only within a millionth of a tick; a stop that lies further off the grid, because the
    // swept extreme did, stays where it is.
    if (std::fabs(on_grid - stop) < tick_size * 1e-6) stop = on_grid;
  }
  const double risk = is_bull ? entry_level - stop : stop - entry_level;
  // The risk is tested first, so the division never sees zero.
  if (!(risk > 0) || !(minimum_ratio > 0) || !(minimum_ratio <= reward / risk)) {
    return std::nullopt;
  }
  return stop;
}

std::vector<CrtResult> CrtPattern::ComputePatterns(std::span<const FootprintCandle> candles,
                                                   double tick_size, double risk_reward,
                                                   int lookback_bars, const TrendHistory* trend) {
  // The explicit template argument selects the template overload; a plain call would prefer this
  // very function and recurse without end. A null trend leaves the setups unfiltered.
  return ComputePatterns<TrendHistory>(candles, tick_size, risk_reward, lookback_bars, trend);
}

std::string ToString(const CrtPattern::CrtSetup& setup) {
  return RecordText("CrtSetup")
      .Field("Direction", setup.Direction)
      .Field("RangeTime", setup.RangeTime)
      .Field("RangeHigh", setup.RangeHigh)
      .Field("RangeLow", setup.RangeLow)
      .Field("SweepTime", setup.SweepTime)
      .Field("SweptExtreme", setup.SweptExtreme)
      .Field("EntryLevel", setup.EntryLevel)
      .Field("StopLevel", setup.StopLevel)
      .Field("TargetLevel", setup.TargetLevel)
      .Str();
}

}  // namespace vc::core
