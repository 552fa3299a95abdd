/*
 * Describes, in Spanish, the open positions and own working orders of the given sessions as one
 * line, or an empty text when there are none.
 */
#include "core/trading/RealExposure.h"

#include <algorithm>
#include <vector>

namespace vc::core {

std::string RealExposure::Text(std::span<const ExposureSource> sessions) {
  std::vector<std::string> texts;
  for (const ExposureSource& session : sessions) {
    std::string text;
    const int32_t position = session.Snapshot.PositionQuantity;
    if (position != 0) {
      text = "posición abierta de " + std::to_string(position) + " en " + session.Account;
    }
    // A snapshot may carry no order list; the shared empty one then stands in, so the count below
    // needs no null check.
    const std::vector<Order>& orders =
        session.Snapshot.Orders ? *session.Snapshot.Orders : *EmptyOrderList();
    const auto own_orders = std::count_if(orders.begin(), orders.end(),
                                          [](const Order& order) { return !order.External; });
    if (own_orders > 0) {
      if (!text.empty()) text += " y ";
      text += std::to_string(own_orders) + " órdenes vivas en " + session.Account;
    }
    // Sessions that produce the same text, such as two on one account, are mentioned once, in
    // first-seen order.
    if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) {
      texts.push_back(std::move(text));
    }
  }
  std::string joined;
  for (const std::string& text : texts) {
    if (!joined.empty()) joined += " · ";
    joined += text;
  }
  return joined;
}

}  // namespace vc::core
