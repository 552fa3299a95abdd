#include "core/trading/OrderEntryRules.h"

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

}  // namespace vc::core
