/*
 * Prepares the question asked before closing with live orders: DistinctOrders merges what several
 * panels report, and WarningFor turns the list into text.
 */
#include "core/trading/CloseGuard.h"

#include <cstdint>
#include <set>
#include <utility>

namespace vc::core {

std::vector<Order> CloseGuard::DistinctOrders(std::span<const SessionOrder> pairs) {
  std::set<std::pair<const ITradingSession*, int32_t>> seen;
  std::vector<Order> orders;
  for (const SessionOrder& pair : pairs) {
    // Order ids may repeat between sessions, so the key includes the session. emplace reports
    // false for a pair already seen, which keeps the first occurrence.
    if (seen.emplace(pair.Session, pair.Order.OrderId).second) orders.push_back(pair.Order);
  }
  return orders;
}

std::optional<std::string> CloseGuard::WarningFor(std::span<const Order> orders, bool is_real) {
  std::string lines;
  int count = 0;
  for (const Order& order : orders) {
    if (order.External) continue;
    // Counts own orders only, so the number matches the lines listed.
    if (count++ > 0) lines += "\n";
    lines += "  \u00b7 " + order.Description();
  }
  if (count == 0) return std::nullopt;
  return "Hay " + std::to_string(count) + " \u00f3rdenes activas (" +
         (is_real ? "en IBKR" : "simuladas") + "):\n" + lines + "\n\n" +
         (is_real ? "Cerrar la aplicaci\u00f3n NO las cancela: seguir\u00e1n vivas en IBKR."
                  : "Son simuladas: se perder\u00e1n al cerrar.") +
         "\n\n\u00bfCerrar la aplicaci\u00f3n de todos modos?";
}

}  // namespace vc::core
