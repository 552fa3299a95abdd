/*
 * Turns the broker's order notifications into the list of orders still working. BookFrom receives
 * what a reread collected, keeps the last notification of each basket and passes it to From, which
 * drops finished orders and price types the book does not show. No state is kept between calls.
 */
#include "rithmic/trading/RithmicWorkingOrder.h"

#include <algorithm>
#include <map>

#include "core/util/Utf8.h"

namespace vc::rithmic {

// Compares beginnings, ignoring case and outer spaces, so a status with text after the terminal
// word still counts as ended. A status not in the list counts as working.
bool RithmicWorkingOrder::IsWorkingStatus(std::string_view status) {
  const std::string lower = core::ToLowerInvariant(core::TrimWhiteSpace(status));
  return std::none_of(TerminalStatusWords.begin(), TerminalStatusWords.end(),
                      [&](std::string_view word) { return lower.starts_with(word); });
}

std::optional<RithmicWorkingOrder> RithmicWorkingOrder::From(
    const rti::RithmicOrderNotification& notification) {
  if (!IsWorkingStatus(notification.status())) return std::nullopt;
  RithmicWorkingOrder order;
  switch (notification.price_type()) {
    case rti::RithmicOrderNotification::LIMIT:
      order.Kind = core::OrderKind::Limit;
      order.Price = notification.price();
      break;
    case rti::RithmicOrderNotification::STOP_LIMIT:
    case rti::RithmicOrderNotification::STOP_MARKET:
      order.Kind = core::OrderKind::Stop;
      // For stops the price shown is the trigger; the limit price of a stop-limit order is not
      // kept.
      order.Price = notification.trigger_price();
      break;
    default:
      return std::nullopt;
  }
  // With 2 of 5 unfilled this gives 2; an unfilled size of 0, which is also how an unset field
  // reads, falls back to the full quantity.
  order.Quantity = notification.total_unfilled_size() != 0 ? notification.total_unfilled_size()
                                                           : notification.quantity();
  order.Side = notification.transaction_type() == rti::RithmicOrderNotification::BUY
                   ? core::Side::Buy
                   : core::Side::Sell;
  order.BasketId = notification.basket_id();
  order.Tag = notification.user_tag();
  return order;
}

std::vector<RithmicWorkingOrder> RithmicWorkingOrder::BookFrom(
    const std::vector<std::shared_ptr<const rti::RithmicOrderNotification>>& notifications) {
  std::vector<std::string> baskets;  // in first-seen order
  std::map<std::string, const rti::RithmicOrderNotification*> last;
  for (const auto& notification : notifications) {
    // Later notifications overwrite earlier ones, while the basket keeps its first place in the
    // order. The bare pointers hold because the caller's vector owns the messages throughout.
    const auto [it, added] = last.insert_or_assign(notification->basket_id(), notification.get());
    if (added) baskets.push_back(notification->basket_id());
  }
  std::vector<RithmicWorkingOrder> book;
  for (const std::string& basket : baskets) {
    if (std::optional<RithmicWorkingOrder> order = From(*last.at(basket))) {
      book.push_back(std::move(*order));
    }
  }
  return book;
}

}  // namespace vc::rithmic
