#include "core/structure/RangesBreakoutsIndicator.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool RangesBreakoutsIndicator::PlanLevels::operator==(const PlanLevels& other) const {
  return IssuedIndex == other.IssuedIndex && Kind == other.Kind && Side == other.Side &&
         SameDouble(Entry, other.Entry) && SameDouble(Stop, other.Stop) &&
         SameDouble(Target, other.Target);
}

RangesBreakoutsIndicator::Outcome RangesBreakoutsIndicator::Trace(
    const PlanLevels& levels, std::span<const FootprintCandle> candles, double tick_size) {
  const bool buy = levels.Side == core::Side::Buy;
  int32_t filled = -1;
  const auto count = static_cast<int64_t>(candles.size());
  for (int64_t i = std::max<int64_t>(0, static_cast<int64_t>(levels.IssuedIndex) + 1); i < count;
       ++i) {
    const FootprintCandle& candle = candles[static_cast<size_t>(i)];
    const auto index = static_cast<int32_t>(i);
    if (filled >= 0) {
      // The stop is tested first: a candle reaching both levels is a loss.
      if (buy ? candle.Low <= levels.Stop : candle.High >= levels.Stop) {
        return Outcome{filled, index, false, -1};
      }
      if (buy ? candle.High >= levels.Target + tick_size
              : candle.Low <= levels.Target - tick_size) {
        return Outcome{filled, index, true, -1};
      }
      continue;
    }
    if (i - levels.IssuedIndex > OrderValidCandles) return Outcome{-1, -1, false, index};
    if (buy ? candle.Low <= levels.Entry - tick_size : candle.High >= levels.Entry + tick_size) {
      filled = index;
    }
  }
  return Outcome{filled, -1, false, -1};
}

std::string ToString(const RangesBreakoutsIndicator::PlanLevels& levels) {
  return RecordText("PlanLevels")
      .Field("IssuedIndex", levels.IssuedIndex)
      .Field("Kind", ToString(levels.Kind))
      .Field("Side", ToString(levels.Side))
      .Field("Entry", levels.Entry)
      .Field("Stop", levels.Stop)
      .Field("Target", levels.Target)
      .Str();
}

std::string ToString(const RangesBreakoutsIndicator::Outcome& outcome) {
  return RecordText("Outcome")
      .Field("FilledIndex", outcome.FilledIndex)
      .Field("ClosedIndex", outcome.ClosedIndex)
      .Field("Won", outcome.Won)
      .Field("ExpiredIndex", outcome.ExpiredIndex)
      .Str();
}

}  // namespace vc::core
