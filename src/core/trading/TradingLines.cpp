/*
 * Turns a trading state (position, working orders, bracket plans and provisional prices) into the
 * lines a chart draws, each with its price, text, colour and chips. Build appends in a fixed
 * order: the position, the non-market orders, the legs of their plans, then the legs of the
 * position. For orders and legs a provisional price, found by order id or leg line id, wins over
 * the stored one. A leg shows up either as a line, once it has a price, or as a chip on its parent
 * line, so the chip rules and the leg line rules must change together.
 */
#include "core/trading/TradingLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/marketdata/Money.h"
#include "core/trading/BracketHelpers.h"
#include "core/trading/BracketLegs.h"
#include "core/trading/TradingLogic.h"
#include "core/util/NumberFormat.h"

namespace vc::core {
namespace {

constexpr std::string_view kBreakEvenColor = "#e3b341";
// Chips come out in the order of this array, whatever the order of the names a caller passes.
constexpr std::string_view kChipOrder[] = {BracketLegs::BreakEven, BracketLegs::Target,
                                           BracketLegs::Stop};

// A null map and a missing key give the same empty result, so callers can fall back to the stored
// price without testing the map first.
std::optional<double> ProvisionalOf(const ProvisionalPrices* provisional, int64_t key) {
  if (provisional == nullptr) return std::nullopt;
  auto it = provisional->find(key);
  if (it == provisional->end()) return std::nullopt;
  return it->second;
}

// The position with its sign: "+2", "-1".
std::string SignedQuantity(int32_t position) {
  // The value is widened before abs because the lowest int32_t has no positive counterpart in 32
  // bits.
  return (position > 0 ? "+" : "-") + std::to_string(std::abs(static_cast<int64_t>(position)));
}

// The position must not be zero, since the result is divided by the number of contracts; Build
// calls this only for an open position.
TradingLine PositionLine(int32_t position, double average_price, double point_value,
                         std::optional<double> bid, std::optional<double> ask, double tick_size) {
  TradingLine line;
  line.Price = average_price;
  line.Label = "Posici\u00f3n";
  line.Closable = true;
  const std::string quantity = SignedQuantity(position);
  // Both quotes are required although the result uses only one of them. With either missing, the
  // badge shows a dash in place of the result and the line takes the flat colour.
  if (!bid || !ask) {
    line.Badge = quantity + "  PnL \u2014";
    line.Color = TradingLines::PositionColorFlat;
    return line;
  }
  const double contracts = std::abs(static_cast<double>(position));
  // A long is valued at the bid and a short at the ask, the prices at which they could be closed.
  // A short of 2 from 5000 with the ask at 4998 gives (5000 - 4998) * 2 = 4 points.
  const double open =
      position > 0 ? (*bid - average_price) * contracts : (average_price - *ask) * contracts;
  std::string badge = quantity + "  PnL " + TradingLines::SignedDollars(open * point_value) + " (";
  // The open result covers all contracts, so it is divided by them to show the move of one: 4
  // points on 2 contracts with a tick of 0.25 read "+8 ticks". Without a tick size the total
  // points are shown instead.
  if (tick_size > 0) {
    badge += TradingLines::SignedTicks(open / contracts / tick_size);
  } else {
    badge += (open >= 0 ? "+" : "-") + NumberFormat::Custom(std::fabs(open), "0.##") + " pts";
  }
  line.Badge = badge + ")";
  // The colour follows the unrounded result, not the rounded text of the badge.
  line.Color = open > 0   ? TradingLines::PositionColorProfit
               : open < 0 ? TradingLines::PositionColorLoss
                          : TradingLines::PositionColorFlat;
  return line;
}

// The exit role goes before the side: against a long, a sell limit takes the target colour, while
// a buy limit that adds to it keeps the buy colour.
std::string_view ColorOfOrder(const Order& order, int32_t position) {
  const std::optional<ExitRole> role = TradingLogic::ExitRoleOf(order, position);
  if (role == ExitRole::Stop) return TradingLines::StopColor;
  if (role == ExitRole::Target) return TradingLines::TargetColor;
  return order.Side == Side::Buy ? TradingLines::BuyColor : TradingLines::SellColor;
}

TradingLine OrderLine(const Order& order, double price, bool provisional,
                      std::span<const Order> orders, int32_t position, double average_price,
                      double point_value, double tick_size) {
  TradingLine line;
  line.Price = price;
  // The order still holds its old price while its line is being moved, so the label is composed
  // here with the provisional one. Build has skipped market orders by now, which is why a kind
  // other than Limit reads as a stop.
  if (provisional) {
    line.Label = std::string(ToString(order.Side)) +
                 (order.Kind == OrderKind::Limit ? " limit " : " stop ") +
                 std::to_string(order.Quantity) + " @ " + NumberFormat::General(price);
  } else {
    line.Label = order.Description();
  }
  line.Color = ColorOfOrder(order, position);
  const std::optional<double> points =
      TradingLogic::OrderOutcomePoints(order, price, orders, position, average_price);
  if (points) {
    // An exit can close no more than the position holds: an order for 5 against 2 contracts counts
    // as 2. This number only scales the ticks, because the points already include the quantity.
    const int32_t contracts =
        position != 0 ? std::min(std::abs(position), order.Quantity) : order.Quantity;
    line.Badge = TradingLines::OutcomeBadge(*points * point_value, *points, contracts, tick_size);
  }
  line.Dashed = true;
  line.Closable = !order.External;
  line.CancelOrderId = order.OrderId;
  return line;
}

// The plan id tells whose leg this is: the entry order's id for a planned bracket,
// BracketLegs::UnknownOrderId for a leg of the open position.
TradingLine LegLine(int32_t plan_id, std::string_view leg, double price, std::string badge,
                    bool closable) {
  TradingLine line;
  line.Price = price;
  line.Label = leg;
  line.Color = TradingLines::ColorOfLeg(leg);
  line.Dashed = true;
  line.Badge = std::move(badge);
  line.Closable = closable;
  line.PlanOrderId = plan_id;
  line.PlanLeg = std::string(leg);
  return line;
}

void AddPlanLegLines(std::vector<TradingLine>& lines, const Order& entry, const Bracket& plan,
                     const ProvisionalPrices* provisional, double point_value, double tick_size) {
  const int32_t direction = SignOf(entry.Side);
  const int32_t quantity = plan.Quantity();
  for (std::string_view leg : BracketLegs::PlanLegs) {
    // A price being dragged wins over the planned one. A leg with neither gets no line here; Build
    // offers it as a chip on the entry's line.
    std::optional<double> price =
        ProvisionalOf(provisional, BracketHelpers::LegLineId(entry.OrderId, leg));
    if (!price) price = plan.PriceOf(leg);
    if (!price) continue;
    std::string badge;
    if (leg == BracketLegs::BreakEven) {
      badge = TradingLines::BreakEvenOutcome(*price, entry.Price, direction, quantity, point_value,
                                             tick_size);
    } else {
      // The points are the total for the whole plan quantity. With direction +1, an entry at 5000,
      // a stop at 4995 and 2 contracts they are -10, so a point value of 5 makes the money -50 and
      // a tick of 0.25 makes it -20 ticks per contract.
      const double points = (*price - entry.Price) * direction * quantity;
      badge = TradingLines::OutcomeBadge(points * point_value, points, quantity, tick_size);
    }
    lines.push_back(LegLine(entry.OrderId, leg, *price, std::move(badge), true));
  }
}

void AddPositionLegLines(std::vector<TradingLine>& lines, int32_t position, double average_price,
                         std::span<const Order> orders, double point_value,
                         const ProvisionalPrices* provisional,
                         const std::optional<BreakEvenWatch>& watch, double tick_size) {
  const int32_t direction = position > 0 ? 1 : -1;
  const int32_t quantity = std::abs(position);
  const int32_t plan_id = BracketLegs::UnknownOrderId;
  for (const std::string& leg : BracketHelpers::MissingExitLegs(position, orders)) {
    const std::optional<double> price =
        ProvisionalOf(provisional, BracketHelpers::LegLineId(plan_id, leg));
    // A missing exit has no order and no plan that could supply a price, so its line exists only
    // while a provisional price does, and it cannot be closed.
    if (!price) continue;
    const double points = (*price - average_price) * direction * quantity;
    lines.push_back(LegLine(
        plan_id, leg, *price,
        TradingLines::OutcomeBadge(points * point_value, points, quantity, tick_size), false));
  }
  const std::optional<double> provisional_trigger =
      ProvisionalOf(provisional, BracketHelpers::LegLineId(plan_id, BracketLegs::BreakEven));
  // A running watch keeps its line at all times, at the dragged trigger if there is one and
  // otherwise at its own, and that line can be closed. Without a watch the line lasts only as long
  // as the provisional trigger, and its text leaves out the offset.
  if (watch) {
    const double price = provisional_trigger.value_or(watch->TriggerPrice);
    lines.push_back(LegLine(plan_id, BracketLegs::BreakEven, price,
                            "Stop a BE +" + std::to_string(watch->OffsetTicks) + " ticks \u00b7 " +
                                TradingLines::BreakEvenOutcome(price, average_price, direction,
                                                               quantity, point_value, tick_size),
                            true));
  } else if (provisional_trigger) {
    lines.push_back(LegLine(plan_id, BracketLegs::BreakEven, *provisional_trigger,
                            "Stop a BE \u00b7 " + TradingLines::BreakEvenOutcome(
                                                      *provisional_trigger, average_price,
                                                      direction, quantity, point_value, tick_size),
                            false));
  }
}

}  // namespace

std::vector<TradingLine> TradingLines::Build(int32_t position, double average_price,
                                             std::span<const Order> orders, double point_value,
                                             std::optional<double> bid, std::optional<double> ask,
                                             const ProvisionalPrices* provisional,
                                             const BracketPlans::PlanMap* plans,
                                             const std::optional<BreakEvenWatch>& position_watch,
                                             double tick_size) {
  std::vector<TradingLine> lines;
  if (position != 0) {
    TradingLine line = PositionLine(position, average_price, point_value, bid, ask, tick_size);
    std::vector<std::string> legs = BracketHelpers::MissingExitLegs(position, orders);
    // A running watch already has a line of its own, so the break-even chip is offered only when
    // there is none.
    if (!position_watch) legs.emplace_back(BracketLegs::BreakEven);
    line.Chips = ChipsFor(BracketLegs::UnknownOrderId, legs, provisional);
    lines.push_back(std::move(line));
  }

  // Gives null both without a plan map and for an order without a plan. The pointer refers into
  // the caller's map and is used only during this call.
  auto plan_of = [plans](const Order& order) -> const Bracket* {
    if (plans == nullptr) return nullptr;
    auto it = plans->find(order.OrderId);
    return it == plans->end() ? nullptr : &it->second;
  };
  for (const Order& order : orders) {
    if (order.Kind == OrderKind::Market) continue;
    // Orders and legs share one map of provisional prices: orders are keyed by their id, legs by
    // BracketHelpers::LegLineId. Having an entry here also switches the label to the provisional
    // form.
    const std::optional<double> moved = ProvisionalOf(provisional, order.OrderId);
    TradingLine line = OrderLine(order, moved.value_or(order.Price), moved.has_value(), orders,
                                 position, average_price, point_value, tick_size);
    if (const Bracket* plan = plan_of(order)) {
      std::vector<std::string> unpriced;
      for (std::string_view leg : BracketLegs::PlanLegs) {
        // Legs that the plan already prices are left out, as AddPlanLegLines draws them as lines.
        if (!plan->PriceOf(leg)) unpriced.emplace_back(leg);
      }
      line.Chips = ChipsFor(order.OrderId, unpriced, provisional);
    }
    lines.push_back(std::move(line));
  }

  // A second pass keeps every order line ahead of every plan leg line; adding the legs in the
  // first loop would mix them.
  for (const Order& order : orders) {
    if (order.Kind == OrderKind::Market) continue;
    if (const Bracket* plan = plan_of(order)) {
      AddPlanLegLines(lines, order, *plan, provisional, point_value, tick_size);
    }
  }

  if (position != 0) {
    AddPositionLegLines(lines, position, average_price, orders, point_value, provisional,
                        position_watch, tick_size);
  }
  return lines;
}

std::vector<TradingChip> TradingLines::ChipsFor(int32_t plan_id, std::span<const std::string> legs,
                                                const ProvisionalPrices* provisional) {
  std::vector<TradingChip> chips;
  for (std::string_view leg : kChipOrder) {
    // Walking the fixed order and searching in the given names means that a name passed twice
    // yields one chip, and a name outside kChipOrder yields none.
    if (std::find(legs.begin(), legs.end(), leg) == legs.end()) continue;
    const int64_t line_id = BracketHelpers::LegLineId(plan_id, leg);
    // A leg with a provisional price is already drawn as a line, so a chip would show it twice.
    if (ProvisionalOf(provisional, line_id)) continue;
    chips.push_back({std::string(leg), line_id, std::string(ColorOfLeg(leg))});
  }
  return chips;
}

// The views refer to constants, so they stay valid for as long as the program runs.
std::string_view TradingLines::ColorOfLeg(std::string_view leg) {
  if (leg == BracketLegs::Stop) return StopColor;
  if (leg == BracketLegs::Target) return TargetColor;
  return kBreakEvenColor;
}

std::string TradingLines::OutcomeBadge(double money, double points, int32_t quantity,
                                       double tick_size) {
  // Less than half a cent either way counts as zero, so a rounding remainder such as -0.004 is not
  // announced as a risk.
  if (std::fabs(money) < 0.005) return "Break even";
  return (money < 0 ? "Riesgo " : "Objetivo ") + SignedDollars(money) +
         TicksSuffix(points, quantity, tick_size);
}

// Takes the result with its sign and has no special text for zero, because a break-even trigger is
// neither a risk nor a target.
std::string TradingLines::BreakEvenOutcome(double price, double entry, int32_t direction,
                                           int32_t quantity, double point_value, double tick_size) {
  const double points = (price - entry) * direction * quantity;
  return "PnL " + SignedDollars(points * point_value) + TicksSuffix(points, quantity, tick_size);
}

std::string TradingLines::TicksSuffix(double points, int32_t quantity, double tick_size) {
  if (tick_size <= 0) return {};
  // A quantity of 0 or 1 divides by one, which avoids a division by zero. A total of 10 points on
  // 2 contracts with a tick of 0.25 is 10 / 2 / 0.25, so "+20 ticks".
  const int32_t per = quantity < 2 ? 1 : quantity;
  return " (" + SignedTicks(points / per / tick_size) + ")";
}

std::string TradingLines::SignedTicks(double ticks) {
  // The sign is written by hand and the number formatted without it, so zero reads "+0 ticks".
  return (ticks >= 0 ? "+" : "-") + NumberFormat::Custom(std::fabs(ticks), "0.#") + " ticks";
}

std::string TradingLines::SignedDollars(double dollars) {
  return Money::Signed(dollars, std::string(Money::DollarCode), 0);
}

}  // namespace vc::core
