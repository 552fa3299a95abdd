/*
 * Builds the requests that find the account and subscribe to its updates, and reads the answers.
 * The login info comes first: its ids and user type feed the account list request. The account id
 * and routes read from later answers have the form the account identity holds, and the two update
 * subscriptions copy their ids from that identity. The readers pick answers by runtime type, so
 * other messages in the same list are skipped. Only the summary reader keeps state between calls.
 */
#include "rithmic/trading/RithmicAccountMessages.h"

#include "core/util/NumberParse.h"
#include "rithmic/proto/response_account_list.pb.h"
#include "rithmic/proto/response_trade_routes.pb.h"

namespace vc::rithmic::RithmicAccountMessages {

namespace {

constexpr int kRequestLoginInfo = 300;
constexpr int kRequestAccountList = 302;
constexpr int kRequestSubscribeForOrderUpdates = 308;
constexpr int kRequestTradeRoutes = 310;
constexpr int kRequestPnlPositionUpdates = 400;
constexpr int kSubscribe = 1;

template <typename Message>
const Message* As(const RithmicMessage& answer) {
  // Gives null for a message of another type and for an empty pointer alike, so callers need to
  // test only the result.
  return dynamic_cast<const Message*>(answer.get());
}

}  // namespace

rti::RequestLoginInfo LoginInfoRequest() {
  rti::RequestLoginInfo request;
  request.set_template_id(kRequestLoginInfo);
  return request;
}

const rti::ResponseLoginInfo* LoginInfoOf(const RithmicMessages& answers) {
  for (const RithmicMessage& answer : answers) {
    // The result points into a message owned elsewhere, so it must not be used once that message
    // is released.
    if (const auto* login_info = As<rti::ResponseLoginInfo>(answer)) return login_info;
  }
  return nullptr;
}

rti::RequestAccountList AccountListRequest(const rti::ResponseLoginInfo& login_info) {
  rti::RequestAccountList request;
  request.set_template_id(kRequestAccountList);
  request.set_fcm_id(login_info.fcm_id());
  request.set_ib_id(login_info.ib_id());
  // The two messages name the value 0 differently; the number is what counts.
  request.set_user_type(login_info.user_type());
  return request;
}

std::optional<std::string> FirstAccountOf(const RithmicMessages& answers) {
  for (const RithmicMessage& answer : answers) {
    const auto* account = As<rti::ResponseAccountList>(answer);
    // An empty id is passed over and does not end the search: the ids "", "A1" and "A2" give "A1".
    if (account != nullptr && !account->account_id().empty()) return account->account_id();
  }
  return std::nullopt;
}

rti::RequestTradeRoutes TradeRoutesRequest() {
  rti::RequestTradeRoutes request;
  request.set_template_id(kRequestTradeRoutes);
  request.set_subscribe_for_updates(false);
  return request;
}

std::vector<RithmicTradeRoute> RoutesOf(const RithmicMessages& answers) {
  std::vector<RithmicTradeRoute> routes;
  for (const RithmicMessage& answer : answers) {
    const auto* route = As<rti::ResponseTradeRoutes>(answer);
    // The route name is what a new order sends, so an answer without one is of no use. An empty
    // exchange or status does not drop the answer.
    if (route == nullptr || route->trade_route().empty()) continue;
    routes.push_back(
        {route->exchange(), route->trade_route(), route->status(), route->is_default()});
  }
  return routes;
}

rti::RequestSubscribeForOrderUpdates OrderUpdatesRequest(const RithmicAccountIdentity& identity) {
  rti::RequestSubscribeForOrderUpdates request;
  request.set_template_id(kRequestSubscribeForOrderUpdates);
  request.set_fcm_id(identity.FcmId);
  request.set_ib_id(identity.IbId);
  request.set_account_id(identity.AccountId);
  return request;
}

rti::RequestPnLPositionUpdates PnlUpdatesRequest(const RithmicAccountIdentity& identity) {
  rti::RequestPnLPositionUpdates request;
  request.set_template_id(kRequestPnlPositionUpdates);
  request.set_request(kSubscribe);
  request.set_fcm_id(identity.FcmId);
  request.set_ib_id(identity.IbId);
  request.set_account_id(identity.AccountId);
  return request;
}

std::optional<RithmicAccountSummary> SummaryReader::Read(
    const rti::AccountPnLPositionUpdate& update) {
  const std::optional<double> balance = core::ParseInvariantDouble(update.account_balance());
  // Both required figures are checked before the open result is stored, so an update that yields
  // no summary leaves the remembered value as it was.
  if (!balance) return std::nullopt;
  const std::optional<double> day_closed = core::ParseInvariantDouble(update.day_closed_pnl());
  if (!day_closed) return std::nullopt;
  // Open results of "12.5", then an unreadable text, then "-3" are reported as 12.5, 12.5 and -3.
  // Until the first readable one, the summary carries none.
  if (const std::optional<double> open = core::ParseInvariantDouble(update.open_position_pnl())) {
    last_open_pnl_ = open;
  }
  return RithmicAccountSummary{*balance, *day_closed, "USD", last_open_pnl_};
}

}  // namespace vc::rithmic::RithmicAccountMessages
