#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vc::rithmic {

// One trade route the broker offers the user.
struct RithmicTradeRoute {
  std::string Exchange;  // as the broker spells it
  std::string Route;     // sent as the trade_route of a new order
  std::string Status;    // as the broker sends it, such as "enabled"
  bool IsDefault = false;

  bool operator==(const RithmicTradeRoute&) const = default;
};

// The logged-in trading account: the account every order and subscription names, the user's ids
// and every trade route of the user, all exchanges, in arrival order.
struct RithmicAccountIdentity {
  // A route whose name holds one of these words, in any letter case, trades simulated money.
  static constexpr std::array<std::string_view, 3> SimulatedRouteWords = {"sim", "paper", "test"};

  std::string AccountId;
  std::string FcmId;
  std::string IbId;
  std::vector<RithmicTradeRoute> Routes;

  bool operator==(const RithmicAccountIdentity&) const = default;

  // True when there is at least one route and every route is simulated.
  bool IsPaper() const;
  static bool IsSimulatedRoute(std::string_view route);
  // The route for orders of the exchange (letter case ignored): its default route, else its
  // first "enabled" one, else its first; none when the exchange has no route.
  std::optional<RithmicTradeRoute> RouteFor(std::string_view exchange) const;
};

}  // namespace vc::rithmic
