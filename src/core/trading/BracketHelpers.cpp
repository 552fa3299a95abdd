/*
 * Works out where the legs of a bracket lie, which chart ids they carry and which exit orders they
 * become. LegPriceFrom holds the one price formula: DefaultBracket reaches it through
 * DefaultLegPrice with the entry's price, and MeasureFromFill uses it again with the fill price.
 * ExitOrdersFor takes the prices the plan holds at that moment, so MeasureFromFill has to run
 * before it if legs given in ticks are to follow the fill. No state is kept here; MeasureFromFill
 * alone changes an argument.
 */
#include "core/trading/BracketHelpers.h"

#include <cstdlib>
#include <limits>

#include "core/marketdata/PriceMath.h"
#include "core/trading/BracketLegs.h"
#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

std::string PriceText(double price) { return NumberFormat::Custom(price, "0.00###"); }

}  // namespace

int64_t BracketHelpers::LegLineId(int32_t plan_id, std::string_view leg) {
  // Plan 12 with "TP" (code 2) gives -(2 + 12 * 10) = -122. The last decimal digit carries the
  // leg, so codes must stay below LegIdStep.
  const std::optional<int32_t> code = BracketLegs::CodeOf(leg);
  if (!code) throw KeyNotFoundError("Pata desconocida: " + std::string(leg));
  return -(*code + static_cast<int64_t>(plan_id) * BracketLegs::LegIdStep);
}

std::optional<LegLineRef> BracketHelpers::DecodeLegLineId(int64_t line_id) {
  if (line_id >= 0) return std::nullopt;
  // Unsigned, so that the most negative id negates without overflow.
  const uint64_t magnitude = 0 - static_cast<uint64_t>(line_id);
  // For -122, the remainder 122 % 10 = 2 names "TP" and the quotient 122 / 10 = 12 is the plan. An
  // id such as -120 has code 0 and is refused.
  const std::optional<std::string_view> leg =
      BracketLegs::LegOfCode(static_cast<int64_t>(magnitude % BracketLegs::LegIdStep));
  const uint64_t plan_id = magnitude / BracketLegs::LegIdStep;
  // The range check comes before the cast below, which would otherwise turn a huge id into some
  // other plan's number.
  if (!leg || plan_id > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  return LegLineRef{std::string(*leg), static_cast<int32_t>(plan_id)};
}

std::vector<std::string> BracketHelpers::MissingExitLegs(int32_t position,
                                                         std::span<const Order> orders) {
  if (position == 0) return {};
  const Side exit_side = ExitSideOf(position);
  bool has_stop = false;
  bool has_target = false;
  for (const Order& order : orders) {
    // Only side and kind count: an order for part of the position is enough to mark its leg as
    // present.
    if (order.Side != exit_side) continue;
    has_stop = has_stop || order.Kind == OrderKind::Stop;
    has_target = has_target || order.Kind == OrderKind::Limit;
  }
  std::vector<std::string> legs;
  if (!has_stop) legs.emplace_back(BracketLegs::Stop);
  if (!has_target) legs.emplace_back(BracketLegs::Target);
  return legs;
}

std::optional<std::string> BracketHelpers::CrossedExitReason(std::string_view leg, int32_t position,
                                                             double price,
                                                             std::optional<double> bid,
                                                             std::optional<double> ask) {
  // A long exits by selling into the bid, a short by buying from the ask.
  const bool is_long = position > 0;
  const std::optional<double> quote = is_long ? bid : ask;
  if (!quote) {
    return "Sin cotizaci\u00f3n: no se puede comprobar que el precio no est\u00e9 ya cruzado, no "
           "se coloca";
  }
  const bool is_stop = leg == BracketLegs::Stop;
  // A long's stop and a short's target must stay below the price, the others above it.
  const bool must_be_below = is_long == is_stop;
  // Touching the quote counts as crossed. For a long with the bid at 5000, a stop at 5000 is
  // refused and one at 4999.75 passes, while a target needs more than 5000.
  const bool crossed = must_be_below ? price >= *quote : price <= *quote;
  if (!crossed) return std::nullopt;
  return "El " + std::string(leg) + " a " + PriceText(price) + " ya est\u00e1 cruzado por el " +
         "mercado (" + (is_long ? "bid " : "ask ") + PriceText(*quote) +
         ") y se ejecutar\u00eda al instante: debe quedar " +
         (must_be_below ? "por debajo" : "por encima") + " del precio";
}

std::optional<double> BracketHelpers::DefaultLegPrice(const Order& entry, std::string_view leg,
                                                      double tick_size, int32_t ticks) {
  return LegPriceFrom(entry.Side, entry.Price, leg, tick_size, ticks);
}

std::optional<double> BracketHelpers::LegPriceFrom(Side entry_side, double price,
                                                   std::string_view leg, double tick_size,
                                                   int32_t ticks) {
  if (ticks <= 0) return std::nullopt;
  const int32_t favour = SignOf(entry_side);
  const int32_t sign = leg == BracketLegs::Stop ? -favour : favour;
  // With a buy at 5000, a tick of 0.25 and 8 ticks, "SL" gives 4998 and "TP" 5002. Rounding to ten
  // decimals trims floating-point residue but does not put an off-grid price on the grid.
  return RoundHalfEven(price + ticks * tick_size * sign, 10);
}

void BracketHelpers::MeasureFromFill(Bracket& plan, double fill_price, double tick_size) {
  if (tick_size <= 0) return;
  // An average of several fills may lie between ticks; the legs go on the grid.
  auto measured = [&](std::string_view leg) -> std::optional<double> {
    const std::optional<int32_t> ticks = plan.LegTicks(leg);
    if (!ticks) return plan.PriceOf(leg);
    const std::optional<double> price =
        LegPriceFrom(plan.EntrySide(), fill_price, leg, tick_size, *ticks);
    // A stored distance of 0 or less clears the leg's price instead of keeping the planned one.
    if (!price) return std::nullopt;
    return PriceMath::SnapToTick(*price, tick_size);
  };
  // These setters leave the tick distances in place, whereas SetPrice would drop them, so the plan
  // can be measured again if the average changes.
  plan.SetStopPrice(measured(BracketLegs::Stop));
  plan.SetTargetPrice(measured(BracketLegs::Target));
  plan.SetBreakEvenPrice(measured(BracketLegs::BreakEven));
}

Bracket BracketHelpers::DefaultBracket(const Order& entry, double tick_size, int32_t stop_ticks,
                                       int32_t target_ticks, int32_t break_even_offset_ticks) {
  return Bracket(entry.Side, entry.Quantity,
                 DefaultLegPrice(entry, BracketLegs::Stop, tick_size, stop_ticks),
                 DefaultLegPrice(entry, BracketLegs::Target, tick_size, target_ticks), entry.Kind,
                 entry.Price, std::nullopt, break_even_offset_ticks);
}

std::vector<ExitOrder> BracketHelpers::ExitOrdersFor(const Bracket& plan, int32_t position) {
  // The size comes from the position, not from the plan: an entry for 5 that has filled 3 gets
  // exits for 3. The side comes from the plan, so the position must be open and on the entry's
  // side.
  const int32_t quantity = std::abs(position);
  const Side side = Opposite(plan.EntrySide());
  std::vector<ExitOrder> exits;
  if (plan.StopPrice()) exits.push_back({*plan.StopPrice(), side, OrderKind::Stop, quantity});
  if (plan.TargetPrice()) exits.push_back({*plan.TargetPrice(), side, OrderKind::Limit, quantity});
  return exits;
}

}  // namespace vc::core
