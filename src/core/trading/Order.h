#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/trading/SideAndKind.h"

namespace vc::core {

// One working order of a trading destination. An order's identity is its OrderId, unique within
// its destination (the paper broker never reuses one), so Order deliberately has no value
// equality: the owner changes price and quantity of its own copy in place and everyone else
// holds copies that they match by id.
struct Order {
  Order() = default;
  Order(int32_t order_id, core::Side side, OrderKind kind, double price, int32_t quantity,
        bool is_protective = false, bool external = false)
      : Price(price),
        OrderId(order_id),
        Side(side),
        Kind(kind),
        Quantity(quantity),
        IsProtective(is_protective),
        External(external) {}

  std::optional<std::string> StrategyKey;  // none for manual orders
  double Price = 0;                        // limit or stop price; ignored for Market
  int32_t OrderId = 0;
  core::Side Side = core::Side::Buy;
  OrderKind Kind = OrderKind::Limit;
  int32_t Quantity = 0;
  bool IsProtective = false;  // a protective stop of the open position
  bool External = false;      // another client's order: shown, never cancelled or moved

  // "Buy limit 1 @ 5012.25", "Sell market 2", with " · externa" for another client's order;
  // the price in the current locale's general number form.
  std::string Description() const;
};

// The working orders of one snapshot: an immutable list shared by everyone who reads it.
using OrderList = std::shared_ptr<const std::vector<Order>>;

// The shared empty list, so that a snapshot's Orders is never null.
const OrderList& EmptyOrderList();

// One fill of the paper broker: the order as it filled (Quantity is the filled contracts) and the
// price it filled at. Equal fills name the same order (by id) at the same price.
struct Fill {
  core::Order Order;
  double Price = 0;

  bool operator==(const Fill& other) const;
};

std::string ToString(const Fill& fill);

}  // namespace vc::core
