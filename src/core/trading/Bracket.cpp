/*
 * Holds the exit prices that go with one entry, along with an optional tick distance for each leg.
 * Callers pick a leg by name; the readers and the private slot functions resolve that name in the
 * same way, so a leg read is the leg written. Setting a price drops the leg's ticks, while setting
 * ticks leaves the price alone.
 */
#include "core/trading/Bracket.h"

#include "core/trading/BracketLegs.h"

namespace vc::core {

Bracket::Bracket(core::Side entry_side, int32_t quantity, std::optional<double> stop_price,
                 std::optional<double> target_price, std::optional<OrderKind> entry_kind,
                 std::optional<double> entry_price, std::optional<double> break_even_price,
                 int32_t break_even_offset_ticks)
    : entry_side_(entry_side),
      quantity_(quantity),
      stop_price_(stop_price),
      target_price_(target_price),
      entry_kind_(entry_kind),
      entry_price_(entry_price),
      break_even_price_(break_even_price),
      break_even_offset_ticks_(break_even_offset_ticks) {}

// Without an entry kind or an entry price nothing matches. Prices are compared exactly, so both
// must come from the same rounding.
bool Bracket::MatchesEntry(const Order& order) const {
  return order.Side == entry_side_ && entry_kind_ && *entry_kind_ == order.Kind && entry_price_ &&
         *entry_price_ == order.Price && order.Quantity == quantity_;
}

std::optional<double> Bracket::PriceOf(std::string_view leg) const {
  if (leg == BracketLegs::Stop) return stop_price_;
  if (leg == BracketLegs::Target) return target_price_;
  // Every name other than stop and target falls through to break-even, including a misspelt one.
  return break_even_price_;
}

void Bracket::SetPrice(std::string_view leg, std::optional<double> price) {
  PriceSlot(leg) = price;
  // A distance kept from before would no longer describe the new price.
  TicksSlot(leg).reset();
}

std::optional<int32_t> Bracket::LegTicks(std::string_view leg) const {
  if (leg == BracketLegs::Stop) return stop_ticks_;
  if (leg == BracketLegs::Target) return target_ticks_;
  return break_even_ticks_;
}

void Bracket::SetLegTicks(std::string_view leg, std::optional<int32_t> ticks) {
  TicksSlot(leg) = ticks;
}

std::optional<double>& Bracket::PriceSlot(std::string_view leg) {
  if (leg == BracketLegs::Stop) return stop_price_;
  if (leg == BracketLegs::Target) return target_price_;
  return break_even_price_;
}

std::optional<int32_t>& Bracket::TicksSlot(std::string_view leg) {
  if (leg == BracketLegs::Stop) return stop_ticks_;
  if (leg == BracketLegs::Target) return target_ticks_;
  return break_even_ticks_;
}

std::optional<double> Bracket::OutcomePoints(std::string_view leg, double entry_price) const {
  const std::optional<double> price = PriceOf(leg);
  if (!price) return std::nullopt;
  // With a stop at 95, an entry at 100 and quantity 2, the result is -10 times the side's sign. It
  // is in price points over the whole quantity, not money.
  return (*price - entry_price) * SignOf(entry_side_) * quantity_;
}

}  // namespace vc::core
