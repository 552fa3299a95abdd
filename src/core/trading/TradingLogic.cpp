/*
 * Works out what working orders mean for a signed position: which are exits, what they would earn
 * or lose, and which must change quantity with it. The side decides first whether an order is an
 * exit; only then does its kind separate stops from targets. Results are points times contracts,
 * positive for a gain, and callers turn them into money. A flat position has no exits, so
 * OrderOutcomePoints and ExitRoleOf treat it as a case of its own.
 */
#include "core/trading/TradingLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vc::core {
namespace {

// +1 for a long, -1 for a short: the sign that turns a price move into a result.
int32_t Direction(int32_t position) { return position > 0 ? 1 : -1; }

bool IsExitOf(const Order& order, int32_t position) {
  // The zero test comes first so that ExitSideOf is asked only about an open position.
  return position != 0 && order.Side == ExitSideOf(position);
}

}  // namespace

std::string_view ToString(ExitRole role) { return role == ExitRole::Stop ? "Stop" : "Target"; }

std::optional<double> TradingLogic::OrderOutcomePoints(const Order& order, double price,
                                                       std::span<const Order> orders,
                                                       int32_t position, double average_price) {
  if (position != 0) {
    if (!IsExitOf(order, position)) return std::nullopt;
    if (order.Kind == OrderKind::Limit) {
      return TargetOutcomePoints(order, price, orders, position, average_price);
    }
    // A stop is measured alone, capped at the position: for a short of 2 from 5000, a stop for 3
    // at 5004 gives (5004 - 5000) * -1 * 2 = -8.
    return (price - average_price) * Direction(position) *
           std::min(std::abs(position), order.Quantity);
  }
  if (order.Kind != OrderKind::Stop) return std::nullopt;
  // The entry this stop protects: the nearest limit on the other side, the first when tied.
  const Order* entry = nullptr;
  double nearest = std::numeric_limits<double>::infinity();
  for (const Order& candidate : orders) {
    if (candidate.OrderId == order.OrderId || candidate.Kind != OrderKind::Limit ||
        candidate.Side != Opposite(order.Side)) {
      continue;
    }
    // The distance runs from the price asked about, not from the order's own, so dragging a stop
    // can pair it with another entry.
    const double distance = std::fabs(candidate.Price - price);
    if (entry == nullptr || distance < nearest) {
      entry = &candidate;
      nearest = distance;
    }
  }
  if (entry == nullptr) return std::nullopt;
  // A sell entry turns the sign round: a sell limit at 5000 with a buy stop at 5005, one contract
  // each, gives -5.
  return (price - entry->Price) * (entry->Side == Side::Sell ? -1 : 1) *
         std::min(entry->Quantity, order.Quantity);
}

// For a long of 3 from 100 with another target for 1 at 110, a target for 2 at 120 gives 10 * 1 +
// 20 * 2 = 50.
double TradingLogic::TargetOutcomePoints(const Order& target, double price,
                                         std::span<const Order> orders, int32_t position,
                                         double average_price) {
  struct Exit {
    double Price;
    int32_t Quantity;
  };
  const int32_t d = Direction(position);
  std::vector<Exit> exits;
  for (const Order& order : orders) {
    // The target itself is left out by id and added below at the price asked about, so it is not
    // counted twice.
    if (order.OrderId != target.OrderId && order.Kind == OrderKind::Limit &&
        IsExitOf(order, position)) {
      exits.push_back({order.Price, order.Quantity});
    }
  }
  exits.push_back({price, target.Quantity});
  // Multiplying by the direction puts the exit with the least gain first for longs and shorts
  // alike. The target was added last and the sort is stable, so it stays behind other exits at the
  // same price.
  std::stable_sort(exits.begin(), exits.end(), [&](const Exit& a, const Exit& b) {
    return (a.Price - average_price) * d < (b.Price - average_price) * d;
  });
  int32_t remaining = std::abs(position);
  double sum = 0;
  for (const Exit& exit : exits) {
    // Once earlier exits have used up the position this is zero, and a later target adds nothing
    // to the sum.
    const int32_t filled = std::min(remaining, exit.Quantity);
    sum += (exit.Price - average_price) * d * filled;
    if (exit.Price == price && exit.Quantity == target.Quantity) break;
    remaining -= filled;
  }
  return sum;
}

// While flat only the protective flag can give a role, and that role is Stop. With a position open
// the flag is not read: side and kind decide.
std::optional<ExitRole> TradingLogic::ExitRoleOf(const Order& order, int32_t position) {
  if (position == 0) {
    return order.IsProtective ? std::optional(ExitRole::Stop) : std::nullopt;
  }
  if (!IsExitOf(order, position)) return std::nullopt;
  return order.Kind == OrderKind::Stop ? ExitRole::Stop : ExitRole::Target;
}

std::vector<ExitQuantityUpdate> TradingLogic::ExitQuantityUpdates(int32_t before, int32_t after,
                                                                  std::span<const Order> orders) {
  std::vector<ExitQuantityUpdate> updates;
  if (before == 0 || after == 0 || (before > 0) != (after > 0)) return updates;
  const int32_t b = std::abs(before);
  const int32_t a = std::abs(after);
  for (const Order& order : orders) {
    if (order.External || order.IsProtective || !IsExitOf(order, after)) continue;
    // When the position grows, only exits that covered all of it follow: from 2 to 3 an exit for 2
    // becomes 3 and one for 1 stays. When it shrinks, only exits larger than what is left are cut:
    // from 3 to 2 an exit for 3 becomes 2 and one for 1 stays.
    if ((b < a && order.Quantity == b) || (a < b && order.Quantity > a)) {
      updates.push_back({order, a});
    }
  }
  return updates;
}

std::vector<SuggestedOrder> TradingLogic::SuggestedOrdersFor(double price, double market) {
  return OrderSuggestions::For(price, market);
}

std::vector<SuggestedOrder> OrderSuggestions::For(double price, double market) {
  if (price > market) return {{OrderKind::Stop, Side::Buy}, {OrderKind::Limit, Side::Sell}};
  if (price < market) return {{OrderKind::Limit, Side::Buy}, {OrderKind::Stop, Side::Sell}};
  return {};
}

std::optional<OrderKind> OrderSuggestions::SideFor(Side side, double price, double market) {
  for (const SuggestedOrder& suggestion : For(price, market)) {
    // The list holds each side at most once, so the first match is the only one: a buy at 5010
    // with the market at 5000 is a stop.
    if (suggestion.Side == side) return suggestion.Kind;
  }
  return std::nullopt;
}

}  // namespace vc::core
