#include "rithmic/protocol/RithmicTemplates.h"

#include <climits>
#include <string>

#include "rithmic/proto/base.pb.h"
#include "rithmic/proto/best_bid_offer.pb.h"
#include "rithmic/proto/forced_logout.pb.h"
#include "rithmic/proto/last_trade.pb.h"
#include "rithmic/proto/reject.pb.h"
#include "rithmic/proto/request_front_month_contract.pb.h"
#include "rithmic/proto/request_heartbeat.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/request_logout.pb.h"
#include "rithmic/proto/request_market_data_update.pb.h"
#include "rithmic/proto/request_rithmic_system_info.pb.h"
#include "rithmic/proto/request_search_symbols.pb.h"
#include "rithmic/proto/request_tick_bar_replay.pb.h"
#include "rithmic/proto/request_time_bar_replay.pb.h"
#include "rithmic/proto/request_time_bar_update.pb.h"
#include "rithmic/proto/response_front_month_contract.pb.h"
#include "rithmic/proto/response_heartbeat.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/proto/response_logout.pb.h"
#include "rithmic/proto/response_market_data_update.pb.h"
#include "rithmic/proto/response_rithmic_system_info.pb.h"
#include "rithmic/proto/response_search_symbols.pb.h"
#include "rithmic/proto/response_tick_bar_replay.pb.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"
#include "rithmic/proto/response_time_bar_update.pb.h"
#include "rithmic/proto/time_bar.pb.h"
#include "rithmic/protocol/MessageParseError.h"

namespace vc::rithmic {

namespace {

using google::protobuf::Message;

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
  };
}

void ParseInto(Message& target, std::string_view body, const char* what) {
  if (body.size() > static_cast<size_t>(INT_MAX) ||
      !target.ParseFromArray(body.data(), static_cast<int>(body.size()))) {
    throw MessageParseError(std::string("Mensaje de Rithmic mal formado: ") + what +
                            " no es protobuf válido.");
  }
}

}  // namespace

const std::map<int, const Message*>& RithmicTemplates::Table() {
  static const std::map<int, const Message*> table = BuildTable();
  return table;
}

const Message* RithmicTemplates::Find(int template_id) {
  const auto& table = Table();
  auto it = table.find(template_id);
  return it == table.end() ? nullptr : it->second;
}

bool RithmicTemplates::TryParse(std::string_view body, int& template_id,
                                std::shared_ptr<const Message>& message) {
  message.reset();
  rti::Base header;
  ParseInto(header, body, "la cabecera");
  template_id = header.template_id();
  const Message* prototype = Find(template_id);
  if (prototype == nullptr) return false;
  std::shared_ptr<Message> parsed(prototype->New());
  ParseInto(*parsed, body, ("el cuerpo de la plantilla " + std::to_string(template_id)).c_str());
  message = std::move(parsed);
  return true;
}

}  // namespace vc::rithmic
