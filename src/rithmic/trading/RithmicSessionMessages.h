#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>

#include "rithmic/proto/exchange_order_notification.pb.h"
#include "rithmic/proto/request_cancel_order.pb.h"
#include "rithmic/proto/request_modify_order.pb.h"
#include "rithmic/proto/request_new_order.pb.h"
#include "rithmic/proto/request_pnl_position_snapshot.pb.h"
#include "rithmic/proto/request_show_orders.pb.h"
#include "rithmic/trading/RithmicAccountIdentity.h"
#include "rithmic/trading/RithmicWorkingOrder.h"

// A trading session's requests, built with an empty user_msg (the plant adds its key), and what
// it reads from the notifications.
namespace vc::rithmic::RithmicSessionMessages {

inline constexpr int kResponseNewOrder = 313;
inline constexpr int kResponseModifyOrder = 315;
inline constexpr int kResponseCancelOrder = 317;
inline constexpr int kResponseShowOrders = 321;
inline constexpr int kResponsePnlPositionSnapshot = 403;

rti::RequestPnLPositionSnapshot PnlSnapshotRequest(const RithmicAccountIdentity& identity);
rti::RequestShowOrders ShowOrdersRequest(const RithmicAccountIdentity& identity);

// A DAY order entered as MANUAL, without price fields.
rti::RequestNewOrder NewOrderRequest(const RithmicAccountIdentity& identity,
                                     const std::string& symbol, const std::string& exchange,
                                     const std::string& tag, bool sell, const std::string& route,
                                     rti::RequestNewOrder::PriceType price_type, int32_t quantity);

// A stop goes back as STOP_MARKET with its trigger price, anything else as LIMIT with its price.
rti::RequestModifyOrder ModifyOrderRequest(const RithmicAccountIdentity& identity,
                                           const std::string& symbol, const std::string& exchange,
                                           const RithmicWorkingOrder& order, double price,
                                           int32_t quantity);

rti::RequestCancelOrder CancelOrderRequest(const RithmicAccountIdentity& identity,
                                           const std::string& basket_id);

// The broker's net quantity, signed by the day's filled buys against sells when they differ.
int32_t SignedPosition(int32_t net, int32_t buys, int32_t sells);

// fill_id, or "{basket}-{ssboe}-{usecs}" when the broker sent none.
std::string ExecutionIdOf(const rti::ExchangeOrderNotification& fill);

// The broker's time to the millisecond, or none when it sent no time (ssboe 0 or less).
std::optional<QDateTime> ExecutionTimeOf(const rti::ExchangeOrderNotification& fill);

}  // namespace vc::rithmic::RithmicSessionMessages
