/*
 * Holds a chart's trading state and resolves line ids back to prices. Take copies in the position
 * and orders, while the plans and break-even watch are set directly by the owner; Lines then
 * builds what is drawn from all of them. The drag queries decode a line id into an order, a plan's
 * leg or a leg of the open position, and look it up in that same state.
 */
#include "VelmorinCharts.App/chart/ChartTradingState.h"

#include <algorithm>

#include "core/trading/BracketHelpers.h"
#include "core/trading/BracketLegs.h"
#include "core/trading/TradingLines.h"

namespace vc::app {
namespace {

const core::Order* FindOrder(const core::OrderList& orders, int64_t order_id) {
  for (const core::Order& order : *orders) {
    if (order.OrderId == order_id) return &order;
  }
  return nullptr;
}

}  // namespace

// A missing snapshot or order list becomes the shared empty list, never null, because the other
// methods dereference Orders unchecked.
void ChartTradingState::Take(const std::optional<core::TradingSnapshot>& snapshot) {
  PositionQuantity = snapshot ? snapshot->PositionQuantity : 0;
  AveragePrice = snapshot ? snapshot->AveragePrice : 0;
  Orders = snapshot && snapshot->Orders ? snapshot->Orders : core::EmptyOrderList();
}

bool ChartTradingState::IsEmpty() const {
  return PositionQuantity == 0 && Orders->empty() && Plans.empty();
}

std::vector<core::TradingLine> ChartTradingState::Lines(
    const core::ChartSnapshot& snapshot, const core::ProvisionalPrices* provisional) const {
  if (!snapshot.Instrument) return {};
  const core::Instrument& traded = snapshot.Instrument->TradeInstrument();
  return core::TradingLines::Build(PositionQuantity, AveragePrice, *Orders, traded.PointValue,
                                   snapshot.Bid, snapshot.Ask, provisional, &Plans, BreakEvenWatch,
                                   traded.TickSize);
}

std::optional<double> ChartTradingState::PriceBeforeDrag(int64_t line_id) const {
  // The sign tells the kinds of id apart: zero and up is an order's own id, negative ones are
  // decoded as legs.
  if (line_id >= 0) {
    const core::Order* order = FindOrder(Orders, line_id);
    return order ? std::optional<double>(order->Price) : std::nullopt;
  }
  const std::optional<core::LegLineRef> leg = core::BracketHelpers::DecodeLegLineId(line_id);
  if (!leg) return std::nullopt;
  // UnknownOrderId in the plan field means the leg belongs to the open position instead of a plan.
  if (leg->PlanId != core::BracketLegs::UnknownOrderId) {
    const auto plan = Plans.find(leg->PlanId);
    return plan != Plans.end() ? plan->second.PriceOf(leg->Leg) : std::nullopt;
  }
  if (leg->Leg == core::BracketLegs::BreakEven && BreakEvenWatch) {
    return BreakEvenWatch->TriggerPrice;
  }
  return std::nullopt;
}

std::optional<double> ChartTradingState::EntryPriceOfLeg(int64_t line_id) const {
  const std::optional<core::LegLineRef> leg = core::BracketHelpers::DecodeLegLineId(line_id);
  if (!leg) return std::nullopt;
  if (leg->PlanId != core::BracketLegs::UnknownOrderId) {
    // A plan's id is the id of its entry order, so the same number finds the plan in Plans and the
    // entry in Orders. Once that order has left the list there is no entry price.
    const core::Order* entry = FindOrder(Orders, leg->PlanId);
    return entry ? std::optional<double>(entry->Price) : std::nullopt;
  }
  // When flat, the average price measures nothing, so no value is given.
  if (PositionQuantity != 0) return AveragePrice;
  return std::nullopt;
}

bool ChartTradingState::IsPositionExitAwaitingOrder(int64_t line_id) const {
  const std::optional<core::LegLineRef> leg = core::BracketHelpers::DecodeLegLineId(line_id);
  // Plan legs and the break-even leg are ruled out first; what remains is checked against the
  // exits that the position has no order for.
  if (!leg || leg->PlanId != core::BracketLegs::UnknownOrderId ||
      leg->Leg == core::BracketLegs::BreakEven) {
    return false;
  }
  const std::vector<std::string> missing =
      core::BracketHelpers::MissingExitLegs(PositionQuantity, *Orders);
  return std::find(missing.begin(), missing.end(), leg->Leg) != missing.end();
}

}  // namespace vc::app
