/*
 * Checks a dropped break-even trigger and pairs the price to use with the message to show.
 * ForPosition first refuses a price on the losing side, then relies on ForPlanLeg for the minimum
 * distance.
 */
#include "core/trading/BreakEvenArming.h"

#include "core/trading/BracketTexts.h"
#include "core/trading/BreakEvenRules.h"

namespace vc::core {

BreakEvenArming::PlanTrigger BreakEvenArming::ForPlanLeg(Side entry_side, double entry_price,
                                                         double price, int32_t offset_ticks,
                                                         double tick_size) {
  const double trigger =
      BreakEvenRules::ClampTriggerPrice(entry_side, entry_price, price, offset_ticks, tick_size);
  // Compared exactly, so any change made by the clamp is reported to the user.
  if (trigger == price) return {trigger, std::nullopt};
  return {trigger, BracketTexts::BreakEvenTooClose(offset_ticks)};
}

BreakEvenArming::PositionTrigger BreakEvenArming::ForPosition(int32_t position,
                                                              double average_price, double price,
                                                              int32_t offset_ticks,
                                                              double tick_size) {
  const Side entry_side = position < 0 ? Side::Sell : Side::Buy;
  // The sign turns a gain positive on both sides: a short from 5000 with a trigger at 4990 gives
  // 10. A trigger at the average price gives 0 and is refused.
  if ((price - average_price) * SignOf(entry_side) <= 0) {
    return {std::nullopt, std::string(BracketTexts::BreakEvenAgainstEntry)};
  }
  const PlanTrigger trigger = ForPlanLeg(entry_side, average_price, price, offset_ticks, tick_size);
  // A moved trigger is still armed; its message replaces the usual confirmation.
  return {BreakEvenWatch{entry_side, trigger.Price, offset_ticks, false},
          trigger.Message.value_or(BracketTexts::BreakEvenArmed(trigger.Price))};
}

}  // namespace vc::core
