/*
 * Keeps the trigger at least one tick further from the entry than the stop offset. OffsetError
 * reports a conflict between two tick counts, while ClampTriggerPrice moves a price until the
 * conflict is gone.
 */
#include "core/trading/BreakEvenRules.h"

#include <cmath>

#include "core/util/Rounding.h"

namespace vc::core {

int32_t BreakEvenRules::MaxOffsetTicks(int32_t trigger_ticks) {
  return trigger_ticks >= 2 ? trigger_ticks - 1 : 0;
}

int32_t BreakEvenRules::MinTriggerTicks(int32_t offset_ticks) { return offset_ticks + 1; }

std::optional<std::string> BreakEvenRules::OffsetError(int32_t trigger_ticks,
                                                       int32_t offset_ticks) {
  const int32_t max = MaxOffsetTicks(trigger_ticks);
  // Trigger 5 with offset 5 exceeds the maximum of 4 and yields the text; offset 4 passes.
  if (trigger_ticks <= 0 || offset_ticks <= max) return std::nullopt;
  return "El offset m\u00e1ximo es " + std::to_string(max) + " ticks: el BE (" +
         std::to_string(trigger_ticks) + ") menos 1 tick";
}

int32_t BreakEvenRules::TriggerDistanceTicks(double entry_price, double trigger_price,
                                             double tick_size) {
  // fabs drops the side: entry 100, trigger 98.75 and tick 0.25 give 5.
  return SaturatingToInt32(RoundAwayFromZero(std::fabs(trigger_price - entry_price) / tick_size));
}

double BreakEvenRules::ClampTriggerPrice(Side entry_side, double entry_price, double trigger_price,
                                         int32_t offset_ticks, double tick_size) {
  const int32_t d = SignOf(entry_side);
  // The 1.0 makes the sum a double, so the largest int32 offset cannot overflow.
  const double min_distance = (offset_ticks + 1.0) * tick_size;
  // A thousandth of a tick absorbs the noise of prices that are on the grid.
  if ((trigger_price - entry_price) * d >= min_distance - tick_size / 1000) return trigger_price;
  // Buying at 100 with offset 3 and tick 0.25 needs a distance of 1, so a trigger of 100.5 becomes
  // 101.
  return RoundHalfEven(entry_price + d * min_distance, 10);
}

}  // namespace vc::core
