#include "core/trading/OrderEntryRules.h"

#include <algorithm>

#include "core/trading/TradingLogic.h"

namespace vc::core {

std::optional<double> OrderEntryRules::LimitPrice(Side side, bool aggressive,
                                                  std::optional<double> bid,
                                                  std::optional<double> ask) {
  const bool at_ask = (side == Side::Buy) == aggressive;
  return at_ask ? ask : bid;
}

std::optional<double> OrderEntryRules::MarketReferencePrice(Side side, std::optional<double> bid,
                                                            std::optional<double> ask) {
  return side == Side::Buy ? ask : bid;
}

std::vector<int32_t> OrderEntryRules::OwnWorkingOrderIds(
    const std::optional<TradingSnapshot>& snapshot) {
  std::vector<int32_t> ids;
  if (!snapshot) return ids;
  for (const Order& order : *snapshot->Orders) {
    if (!order.External) ids.push_back(order.OrderId);
  }
  return ids;
}

bool OrderEntryRules::IsWorking(const std::optional<TradingSnapshot>& snapshot, int32_t order_id) {
  return snapshot &&
         std::any_of(snapshot->Orders->begin(), snapshot->Orders->end(),
                     [order_id](const Order& order) { return order.OrderId == order_id; });
}

bool OrderEntryRules::IsOnlyProtectiveStop(const std::optional<TradingSnapshot>& snapshot,
                                           int32_t order_id) {
  if (!snapshot || snapshot->PositionQuantity == 0) return false;
  bool is_stop = false;
  int32_t stops = 0;
  for (const Order& order : *snapshot->Orders) {
    if (TradingLogic::ExitRoleOf(order, snapshot->PositionQuantity) != ExitRole::Stop) continue;
    stops += 1;
    if (order.OrderId == order_id) is_stop = true;
  }
  return is_stop && stops == 1;
}

}  // namespace vc::core
