/*
 * Fills in a session's order and position requests and derives the position's sign, the execution
 * id and the execution time from the broker's figures. The request builders stamp the template id
 * and copy the account ids through one shared helper. Symbol, route, price and quantity are copied
 * without checks, so callers must settle them beforehand. No function keeps state.
 */
#include "rithmic/trading/RithmicSessionMessages.h"

#include <QTimeZone>
#include <algorithm>
#include <cstdlib>

namespace vc::rithmic::RithmicSessionMessages {

namespace {

constexpr int kRequestNewOrder = 312;
constexpr int kRequestModifyOrder = 314;
constexpr int kRequestCancelOrder = 316;
constexpr int kRequestShowOrders = 320;
constexpr int kRequestPnlPositionSnapshot = 402;

// A template, because the generated request classes have these setters in common by name only, not
// through a shared base class.
template <typename Request>
void SetAccount(Request& request, const RithmicAccountIdentity& identity) {
  request.set_fcm_id(identity.FcmId);
  request.set_ib_id(identity.IbId);
  request.set_account_id(identity.AccountId);
}

}  // namespace

rti::RequestPnLPositionSnapshot PnlSnapshotRequest(const RithmicAccountIdentity& identity) {
  rti::RequestPnLPositionSnapshot request;
  request.set_template_id(kRequestPnlPositionSnapshot);
  SetAccount(request, identity);
  return request;
}

rti::RequestShowOrders ShowOrdersRequest(const RithmicAccountIdentity& identity) {
  rti::RequestShowOrders request;
  request.set_template_id(kRequestShowOrders);
  SetAccount(request, identity);
  return request;
}

rti::RequestNewOrder NewOrderRequest(const RithmicAccountIdentity& identity,
                                     const std::string& symbol, const std::string& exchange,
                                     const std::string& tag, bool sell, const std::string& route,
                                     rti::RequestNewOrder::PriceType price_type, int32_t quantity) {
  rti::RequestNewOrder request;
  request.set_template_id(kRequestNewOrder);
  request.set_user_tag(tag);
  SetAccount(request, identity);
  request.set_symbol(symbol);
  request.set_exchange(exchange);
  request.set_quantity(quantity);
  request.set_transaction_type(sell ? rti::RequestNewOrder::SELL : rti::RequestNewOrder::BUY);
  request.set_duration(rti::RequestNewOrder::DAY);
  request.set_price_type(price_type);
  request.set_trade_route(route);
  request.set_manual_or_auto(rti::RequestNewOrder::MANUAL);
  return request;
}

rti::RequestModifyOrder ModifyOrderRequest(const RithmicAccountIdentity& identity,
                                           const std::string& symbol, const std::string& exchange,
                                           const RithmicWorkingOrder& order, double price,
                                           int32_t quantity) {
  rti::RequestModifyOrder request;
  request.set_template_id(kRequestModifyOrder);
  SetAccount(request, identity);
  request.set_basket_id(order.BasketId);
  request.set_symbol(symbol);
  request.set_exchange(exchange);
  request.set_quantity(quantity);
  // The kind is tested once and decides both the price type and the field that carries the price,
  // so the two cannot disagree. A stop moved to 5000.25 sets trigger_price and leaves price unset.
  const bool stop = order.Kind == core::OrderKind::Stop;
  request.set_price_type(stop ? rti::RequestModifyOrder::STOP_MARKET
                              : rti::RequestModifyOrder::LIMIT);
  request.set_manual_or_auto(rti::RequestModifyOrder::MANUAL);
  if (stop) {
    request.set_trigger_price(price);
  } else {
    request.set_price(price);
  }
  return request;
}

rti::RequestCancelOrder CancelOrderRequest(const RithmicAccountIdentity& identity,
                                           const std::string& basket_id) {
  rti::RequestCancelOrder request;
  request.set_template_id(kRequestCancelOrder);
  SetAccount(request, identity);
  // The basket id alone picks out the order within the account; unlike a change, a cancellation
  // carries no symbol or exchange.
  request.set_basket_id(basket_id);
  request.set_manual_or_auto(rti::RequestCancelOrder::MANUAL);
  return request;
}

int32_t SignedPosition(int32_t net, int32_t buys, int32_t sells) {
  // Equal buys and sells say nothing about direction, so the net keeps the sign it came with.
  if (net == 0 || buys == sells) return net;
  // A net of 3 with 2 buys and 5 sells becomes -3, and a net of -3 with 5 buys and 2 sells becomes
  // 3. The value is widened first because the magnitude of INT32_MIN does not fit in 32 bits.
  const int64_t size = std::llabs(static_cast<int64_t>(net));
  const int64_t signed_size = buys > sells ? size : -size;
  // The clamp matters for one case: a net of INT32_MIN with more buys than sells gives 2147483648,
  // which is cut to 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(signed_size, INT32_MIN, INT32_MAX));
}

std::string ExecutionIdOf(const rti::ExchangeOrderNotification& fill) {
  if (!fill.fill_id().empty()) return fill.fill_id();
  // Built only from the notification's own fields, so reading the same fill again gives the same
  // id: basket "77" at 1700000000 seconds and 250 microseconds gives "77-1700000000-250".
  return fill.basket_id() + "-" + std::to_string(fill.ssboe()) + "-" + std::to_string(fill.usecs());
}

std::optional<QDateTime> ExecutionTimeOf(const rti::ExchangeOrderNotification& fill) {
  // An unset protobuf number reads as 0, which would otherwise turn into a time in 1970.
  if (fill.ssboe() <= 0) return std::nullopt;
  // The seconds are widened before the multiplication, since 1700000000 * 1000 exceeds 32 bits.
  // The division drops the remainder, so 1999 microseconds add 1 millisecond.
  const int64_t millis = static_cast<int64_t>(fill.ssboe()) * 1000 + fill.usecs() / 1000;
  return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
}

}  // namespace vc::rithmic::RithmicSessionMessages
