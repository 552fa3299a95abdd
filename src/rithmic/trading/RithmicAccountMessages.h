#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rithmic/proto/account_pnl_position_update.pb.h"
#include "rithmic/proto/request_account_list.pb.h"
#include "rithmic/proto/request_login_info.pb.h"
#include "rithmic/proto/request_pnl_position_updates.pb.h"
#include "rithmic/proto/request_subscribe_for_order_updates.pb.h"
#include "rithmic/proto/request_trade_routes.pb.h"
#include "rithmic/proto/response_login_info.pb.h"
#include "rithmic/protocol/RithmicMessage.h"
#include "rithmic/trading/RithmicAccountIdentity.h"
#include "rithmic/trading/RithmicAccountSummary.h"

// The account's requests, built with an empty user_msg (the plant adds its key), and what the
// account reads from the answers.
namespace vc::rithmic::RithmicAccountMessages {

rti::RequestLoginInfo LoginInfoRequest();
// The first answer that is a ResponseLoginInfo; null when there is none.
const rti::ResponseLoginInfo* LoginInfoOf(const RithmicMessages& answers);
// The user's ids and user_type copied from the login info, number for number.
rti::RequestAccountList AccountListRequest(const rti::ResponseLoginInfo& login_info);
// The first non-empty account_id of the ResponseAccountList answers, in arrival order.
std::optional<std::string> FirstAccountOf(const RithmicMessages& answers);
// subscribe_for_updates is written as false.
rti::RequestTradeRoutes TradeRoutesRequest();
// The ResponseTradeRoutes answers that name a route, in arrival order.
std::vector<RithmicTradeRoute> RoutesOf(const RithmicMessages& answers);
rti::RequestSubscribeForOrderUpdates OrderUpdatesRequest(const RithmicAccountIdentity& identity);
rti::RequestPnLPositionUpdates PnlUpdatesRequest(const RithmicAccountIdentity& identity);

// Turns account PnL updates into summaries. An update carries its figures as texts; one whose
// open result is missing or unreadable keeps the last readable one. Used on one thread.
class SummaryReader {
 public:
  // None when the balance or the day's closed result does not read as a number.
  std::optional<RithmicAccountSummary> Read(const rti::AccountPnLPositionUpdate& update);

 private:
  std::optional<double> last_open_pnl_;
};

}  // namespace vc::rithmic::RithmicAccountMessages
