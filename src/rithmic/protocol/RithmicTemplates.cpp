/*
 * Maps template ids to generated message types and uses that map to decode a body whose type is
 * not known beforehand. A body is parsed twice: first as the common header to learn its id, then
 * as the type the table gives for that id. An id without an entry is an ordinary outcome reported
 * by the return value, while malformed bytes raise MessageParseError. The table and the id set are
 * built on first use and never change afterwards, so concurrent readers need no lock.
 */
#include "rithmic/protocol/RithmicTemplates.h"

#include <climits>
#include <string>

#include "rithmic/proto/account_pnl_position_update.pb.h"
#include "rithmic/proto/base.pb.h"
#include "rithmic/proto/best_bid_offer.pb.h"
#include "rithmic/proto/exchange_order_notification.pb.h"
#include "rithmic/proto/forced_logout.pb.h"
#include "rithmic/proto/instrument_pnl_position_update.pb.h"
#include "rithmic/proto/last_trade.pb.h"
#include "rithmic/proto/reject.pb.h"
#include "rithmic/proto/request_account_list.pb.h"
#include "rithmic/proto/request_cancel_all_orders.pb.h"
#include "rithmic/proto/request_cancel_order.pb.h"
#include "rithmic/proto/request_exit_position.pb.h"
#include "rithmic/proto/request_front_month_contract.pb.h"
#include "rithmic/proto/request_heartbeat.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/request_login_info.pb.h"
#include "rithmic/proto/request_logout.pb.h"
#include "rithmic/proto/request_market_data_update.pb.h"
#include "rithmic/proto/request_modify_order.pb.h"
#include "rithmic/proto/request_new_order.pb.h"
#include "rithmic/proto/request_pnl_position_snapshot.pb.h"
#include "rithmic/proto/request_pnl_position_updates.pb.h"
#include "rithmic/proto/request_rithmic_system_info.pb.h"
#include "rithmic/proto/request_search_symbols.pb.h"
#include "rithmic/proto/request_show_orders.pb.h"
#include "rithmic/proto/request_subscribe_for_order_updates.pb.h"
#include "rithmic/proto/request_tick_bar_replay.pb.h"
#include "rithmic/proto/request_time_bar_replay.pb.h"
#include "rithmic/proto/request_time_bar_update.pb.h"
#include "rithmic/proto/request_trade_routes.pb.h"
#include "rithmic/proto/response_account_list.pb.h"
#include "rithmic/proto/response_cancel_all_orders.pb.h"
#include "rithmic/proto/response_cancel_order.pb.h"
#include "rithmic/proto/response_exit_position.pb.h"
#include "rithmic/proto/response_front_month_contract.pb.h"
#include "rithmic/proto/response_heartbeat.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/proto/response_login_info.pb.h"
#include "rithmic/proto/response_logout.pb.h"
#include "rithmic/proto/response_market_data_update.pb.h"
#include "rithmic/proto/response_modify_order.pb.h"
#include "rithmic/proto/response_new_order.pb.h"
#include "rithmic/proto/response_pnl_position_snapshot.pb.h"
#include "rithmic/proto/response_pnl_position_updates.pb.h"
#include "rithmic/proto/response_rithmic_system_info.pb.h"
#include "rithmic/proto/response_search_symbols.pb.h"
#include "rithmic/proto/response_show_orders.pb.h"
#include "rithmic/proto/response_subscribe_for_order_updates.pb.h"
#include "rithmic/proto/response_tick_bar_replay.pb.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"
#include "rithmic/proto/response_time_bar_update.pb.h"
#include "rithmic/proto/response_trade_routes.pb.h"
#include "rithmic/proto/rithmic_order_notification.pb.h"
#include "rithmic/proto/time_bar.pb.h"
#include "rithmic/proto/trade_route.pb.h"
#include "rithmic/protocol/MessageParseError.h"

namespace vc::rithmic {

namespace {

using google::protobuf::Message;

// Each pointer is the type's default instance, which protobuf owns and keeps for the life of the
// program, so nothing here may delete or modify it. It serves only as a prototype for making new
// messages. A received type decodes only if it is listed here, so supporting another one takes its
// generated header and an entry. Ids must stay unique, as the map keeps just one entry for a
// repeated key.
std::map<int, const Message*> BuildTable() {
  return {
      {10, &rti::RequestLogin::default_instance()},
      {11, &rti::ResponseLogin::default_instance()},
      {12, &rti::RequestLogout::default_instance()},
      {13, &rti::ResponseLogout::default_instance()},
      {16, &rti::RequestRithmicSystemInfo::default_instance()},
      {17, &rti::ResponseRithmicSystemInfo::default_instance()},
      {18, &rti::RequestHeartbeat::default_instance()},
      {19, &rti::ResponseHeartbeat::default_instance()},
      {75, &rti::Reject::default_instance()},
      {77, &rti::ForcedLogout::default_instance()},
      {100, &rti::RequestMarketDataUpdate::default_instance()},
      {101, &rti::ResponseMarketDataUpdate::default_instance()},
      {109, &rti::RequestSearchSymbols::default_instance()},
      {110, &rti::ResponseSearchSymbols::default_instance()},
      {113, &rti::RequestFrontMonthContract::default_instance()},
      {114, &rti::ResponseFrontMonthContract::default_instance()},
      {150, &rti::LastTrade::default_instance()},
      {151, &rti::BestBidOffer::default_instance()},
      {200, &rti::RequestTimeBarUpdate::default_instance()},
      {201, &rti::ResponseTimeBarUpdate::default_instance()},
      {202, &rti::RequestTimeBarReplay::default_instance()},
      {203, &rti::ResponseTimeBarReplay::default_instance()},
      {206, &rti::RequestTickBarReplay::default_instance()},
      {207, &rti::ResponseTickBarReplay::default_instance()},
      {250, &rti::TimeBar::default_instance()},
      {300, &rti::RequestLoginInfo::default_instance()},
      {301, &rti::ResponseLoginInfo::default_instance()},
      {302, &rti::RequestAccountList::default_instance()},
      {303, &rti::ResponseAccountList::default_instance()},
      {308, &rti::RequestSubscribeForOrderUpdates::default_instance()},
      {309, &rti::ResponseSubscribeForOrderUpdates::default_instance()},
      {310, &rti::RequestTradeRoutes::default_instance()},
      {311, &rti::ResponseTradeRoutes::default_instance()},
      {312, &rti::RequestNewOrder::default_instance()},
      {313, &rti::ResponseNewOrder::default_instance()},
      {314, &rti::RequestModifyOrder::default_instance()},
      {315, &rti::ResponseModifyOrder::default_instance()},
      {316, &rti::RequestCancelOrder::default_instance()},
      {317, &rti::ResponseCancelOrder::default_instance()},
      {320, &rti::RequestShowOrders::default_instance()},
      {321, &rti::ResponseShowOrders::default_instance()},
      {346, &rti::RequestCancelAllOrders::default_instance()},
      {347, &rti::ResponseCancelAllOrders::default_instance()},
      {350, &rti::TradeRoute::default_instance()},
      {351, &rti::RithmicOrderNotification::default_instance()},
      {352, &rti::ExchangeOrderNotification::default_instance()},
      {400, &rti::RequestPnLPositionUpdates::default_instance()},
      {401, &rti::ResponsePnLPositionUpdates::default_instance()},
      {402, &rti::RequestPnLPositionSnapshot::default_instance()},
      {403, &rti::ResponsePnLPositionSnapshot::default_instance()},
      {450, &rti::InstrumentPnLPositionUpdate::default_instance()},
      {451, &rti::AccountPnLPositionUpdate::default_instance()},
      {3504, &rti::RequestExitPosition::default_instance()},
      {3505, &rti::ResponseExitPosition::default_instance()},
  };
}

// Fills the target from the whole body or throws. The size test must run first: ParseFromArray
// takes an int, and a larger size would be altered by the cast. The last argument is a Spanish
// noun phrase placed in the middle of the error sentence, so it has to read well before "no es
// protobuf válido".
void ParseInto(Message& target, std::string_view body, const char* what) {
  if (body.size() > static_cast<size_t>(INT_MAX) ||
      !target.ParseFromArray(body.data(), static_cast<int>(body.size()))) {
    throw MessageParseError(std::string("Mensaje de Rithmic mal formado: ") + what +
                            " no es protobuf válido.");
  }
}

}  // namespace

// The function-local static is built once, on the first call, even if several threads arrive
// together. It is also ready for code that runs during the start-up of other source files.
const std::map<int, const Message*>& RithmicTemplates::Table() {
  static const std::map<int, const Message*> table = BuildTable();
  return table;
}

// Independent of the table: neither Find nor TryParse consults this set, so changing it does not
// alter which bodies decode.
const std::set<int>& RithmicTemplates::DataFinal() {
  static const std::set<int> data_final = {11, 15, 114, 201, 301, 313, 315, 317, 331};
  return data_final;
}

// Returns the shared prototype, not a message to fill in. Id 11 gives the ResponseLogin instance,
// while 14 has no entry and gives null.
const Message* RithmicTemplates::Find(int template_id) {
  const auto& table = Table();
  auto it = table.find(template_id);
  return it == table.end() ? nullptr : it->second;
}

bool RithmicTemplates::TryParse(std::string_view body, int& template_id,
                                std::shared_ptr<const Message>& message) {
  // Cleared before anything can fail, so the caller never keeps a message from an earlier call,
  // whether this one returns false or throws.
  message.reset();
  rti::Base header;
  // Fields the header type does not declare are kept as unknown fields, so any valid body can be
  // read this way as long as it satisfies the header type. Malformed bytes therefore throw here
  // even when the id would turn out to have no entry, and in that case template_id keeps the
  // caller's old value.
  ParseInto(header, body, "la cabecera");
  template_id = header.template_id();
  const Message* prototype = Find(template_id);
  // The id has already been stored, so the caller can still tell which template was not
  // recognised.
  if (prototype == nullptr) return false;
  // New makes an empty message of the prototype's dynamic type, leaving the shared default
  // instance untouched.
  std::shared_ptr<Message> parsed(prototype->New());
  // The temporary string lives until the end of this statement, so the pointer stays valid
  // throughout the call.
  ParseInto(*parsed, body, ("el cuerpo de la plantilla " + std::to_string(template_id)).c_str());
  // Handed over only after a successful parse, and as a pointer to const, so a half-filled message
  // never reaches the caller.
  message = std::move(parsed);
  return true;
}

}  // namespace vc::rithmic
