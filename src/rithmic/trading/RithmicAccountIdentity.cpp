/*
 * Judges trade routes by their names and picks the one an order should use. Paper detection runs
 * the simulated-word test over the account's routes, and route choice scans the same list for one
 * exchange. Nothing is cached, so a changed list counts from the next call.
 */
#include "rithmic/trading/RithmicAccountIdentity.h"

#include <algorithm>

#include "core/util/Utf8.h"

namespace vc::rithmic {

bool RithmicAccountIdentity::IsPaper() const {
  // Without the emptiness test, all_of would be true for an account with no routes.
  return !Routes.empty() && std::all_of(Routes.begin(), Routes.end(), [](const auto& route) {
    return IsSimulatedRoute(route.Route);
  });
}

bool RithmicAccountIdentity::IsSimulatedRoute(std::string_view route) {
  const std::string name = core::ToUpperInvariant(route);
  return std::any_of(SimulatedRouteWords.begin(), SimulatedRouteWords.end(), [&](auto word) {
    return name.find(core::ToUpperInvariant(word)) != std::string::npos;
  });
}

std::optional<RithmicTradeRoute> RithmicAccountIdentity::RouteFor(std::string_view exchange) const {
  const std::string wanted = core::ToUpperInvariant(exchange);
  std::vector<const RithmicTradeRoute*> served;
  for (const RithmicTradeRoute& route : Routes) {
    if (core::ToUpperInvariant(route.Exchange) == wanted) served.push_back(&route);
  }
  // Each preference gets its own pass, so a default route wins even when an enabled one comes
  // before it.
  for (const RithmicTradeRoute* route : served) {
    if (route->IsDefault) return *route;
  }
  for (const RithmicTradeRoute* route : served) {
    if (core::ToUpperInvariant(route->Status) == "ENABLED") return *route;
  }
  if (!served.empty()) return *served.front();
  return std::nullopt;
}

}  // namespace vc::rithmic
