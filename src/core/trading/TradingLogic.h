#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/trading/Order.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// The part an order plays for the open position.
enum class ExitRole : int32_t { Stop = 0, Target = 1 };

std::string_view ToString(ExitRole role);

// An exit order and the quantity it must get so that it follows the position.
struct ExitQuantityUpdate {
  core::Order Order;
  int32_t Quantity = 0;
};

// (kind, side) of an order that a click on the chart suggests.
struct SuggestedOrder {
  OrderKind Kind = OrderKind::Limit;
  core::Side Side = core::Side::Buy;
  bool operator==(const SuggestedOrder&) const = default;
};

// Pure rules on positions and working orders shared by the brokers, the panel and the chart.
// `orders` are the working orders; `position` is signed contracts (positive long).
namespace TradingLogic {

// What the account would make (points times contracts) if `order` filled at `price`: for an exit
// against the position, for a flat stop against the limit entry it would protect; none for an
// order that adds to the position or has nothing to measure against.
std::optional<double> OrderOutcomePoints(const Order& order, double price,
                                         std::span<const Order> orders, int32_t position,
                                         double average_price);

// The cumulative result of the exits that fill before one target (as the market moves in favour
// of the position, limited to the position) plus the target's own part.
double TargetOutcomePoints(const Order& target, double price, std::span<const Order> orders,
                           int32_t position, double average_price);

std::optional<ExitRole> ExitRoleOf(const Order& order, int32_t position);

// The own, non-protective exits whose quantity must follow a position that grew or shrank on the
// same side, with their new quantity; empty when the position opened, closed or reversed.
std::vector<ExitQuantityUpdate> ExitQuantityUpdates(int32_t before, int32_t after,
                                                    std::span<const Order> orders);

// The same list as OrderSuggestions::For.
std::vector<SuggestedOrder> SuggestedOrdersFor(double price, double market);

}  // namespace TradingLogic

// The order kinds that a click at `price` suggests with the market at `market`.
namespace OrderSuggestions {

// Above the market: buy stop, sell limit; below: buy limit, sell stop; at the market: nothing.
std::vector<SuggestedOrder> For(double price, double market);

// The kind of the first suggestion of that side; none at the market.
std::optional<OrderKind> SideFor(Side side, double price, double market);

}  // namespace OrderSuggestions

}  // namespace vc::core
