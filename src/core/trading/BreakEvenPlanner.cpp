/*
 * Decides whether the open position's stop can go to break even, at what price and by moving which
 * orders. The checks run in a fixed order and the first failure returns a bare result, so a price
 * and a list exist only when the plan is Applied.
 */
#include "core/trading/BreakEvenPlanner.h"

#include <memory>

#include "core/marketdata/PriceMath.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool BreakEvenPlan::operator==(const BreakEvenPlan& other) const {
  // The lists are compared by address, so two Applied plans computed separately differ even if
  // they hold the same orders.
  return Result == other.Result && SameDouble(StopPrice, other.StopPrice) &&
         StopsToMove.get() == other.StopsToMove.get();
}

std::string ToString(const BreakEvenPlan& plan) {
  std::string stops;
  // A null list prints as nothing and an empty one as "[]", which keeps the two cases apart.
  if (plan.StopsToMove) {
    stops = "[";
    for (const Order& order : *plan.StopsToMove) {
      if (stops.size() > 1) stops += ", ";
      stops += order.Description();
    }
    stops += "]";
  }
  return RecordText("BreakEvenPlan")
      .Field("Result", ToString(plan.Result))
      .Field("StopPrice", plan.StopPrice)
      .Field("StopsToMove", stops)
      .Str();
}

BreakEvenPlan BreakEvenPlanner::PlanBreakEven(int32_t position, double average_price,
                                              std::span<const Order> orders,
                                              std::optional<double> bid, std::optional<double> ask,
                                              double tick_size, int32_t offset_ticks) {
  if (position == 0) return {BreakEvenResult::NoPosition};
  if (!bid || !ask) return {BreakEvenResult::NoQuote};
  const bool is_long = position > 0;
  // An average price may fall between ticks, so it goes on the grid before the offset is added.
  const int32_t entry_ticks = PriceMath::PriceToTicks(average_price, tick_size);
  const double entry = PriceMath::TicksToPrice(entry_ticks, tick_size);
  const double raw_stop =
      is_long ? entry + offset_ticks * tick_size : entry - offset_ticks * tick_size;
  const int32_t stop_ticks = PriceMath::PriceToTicks(raw_stop, tick_size);
  const double stop = PriceMath::TicksToPrice(stop_ticks, tick_size);

  // A stop that the market has already passed would fill at once.
  if (is_long ? stop_ticks >= PriceMath::PriceToTicks(*bid, tick_size)
              : stop_ticks <= PriceMath::PriceToTicks(*ask, tick_size)) {
    return {BreakEvenResult::PriceBeyondEntry};
  }

  const Side exit_side = ExitSideOf(position);
  bool any_stop = false;
  bool any_own = false;
  auto to_move = std::make_shared<std::vector<Order>>();
  for (const Order& order : orders) {
    if (order.Kind != OrderKind::Stop || order.Side != exit_side) continue;
    any_stop = true;
    if (order.External) continue;
    any_own = true;
    const int32_t ticks = PriceMath::PriceToTicks(order.Price, tick_size);
    // Own stops already at the new price or better stay put, so break even does not loosen
    // protection.
    if (is_long ? ticks < stop_ticks : ticks > stop_ticks) to_move->push_back(order);
  }
  // With no stop at all, both checks fall through and the plan is Applied with an empty list.
  if (any_stop && !any_own) return {BreakEvenResult::ExternalStop};
  if (any_own && to_move->empty()) return {BreakEvenResult::AlreadyProtected};
  return {BreakEvenResult::Applied, stop, std::move(to_move)};
}

}  // namespace vc::core
