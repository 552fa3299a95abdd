/*
 * Turns typed request arguments into the field sequences TWS expects, returning one string per
 * message. Requests with text arguments check them first, and a failed check throws before the
 * FieldWriter exists, so no half-built message can escape. After that the message id goes out,
 * then the fields in wire order, and Payload hands back the result. Fields carry no names on the
 * wire, so the order of the chained calls is the protocol itself: a swapped, missing or extra
 * field shifts the meaning of what follows. Handshake and StartApi belong to the opening of the
 * connection, in that order, before the other requests.
 */
#include "ibkr/twsapi/RequestEncoder.h"

#include "ibkr/twsapi/ContractFields.h"
#include "ibkr/twsapi/MessageIds.h"
#include "ibkr/twsapi/RequestChecks.h"
#include "ibkr/twsapi/ServerVersions.h"
#include "ibkr/twsapi/WireFormat.h"

namespace vc::ibkr {

namespace {

// The short form of the legs that data requests send for a "BAG" contract.
void WriteDataComboLegs(FieldWriter& out, const Contract& contract) {
  // Other contract types get no field at all, not even a zero count, while a "BAG" without legs
  // still writes the count 0.
  if (contract.SecType != "BAG") return;
  out.Int(static_cast<int>(contract.ComboLegs.size()));
  for (const ComboLeg& leg : contract.ComboLegs) {
    // Four fields per leg, against the eight PlaceOrder writes, so the two loops cannot be shared.
    // A two-leg combo yields 1 + 2 * 4 = 9 fields including the count.
    out.Int(leg.ConId).Int(leg.Ratio).Text(leg.Action).Text(leg.Exchange);
  }
}

std::string Simple(int id, int version) {
  // For requests that have no arguments: the message is just the id and the version.
  FieldWriter out;
  out.Int(id).Int(version);
  return out.Payload();
}

}  // namespace

std::string RequestEncoder::Handshake() {
  std::string range = "v" + std::to_string(ServerVersions::kOfferedMin) + ".." +
                      std::to_string(ServerVersions::kOfferedMax);
  // The explicit length 4 keeps the NUL that ends the "API" marker; built from the bare literal,
  // the string would stop before it. The length prefix covers the version range alone, not the
  // marker: with three-digit bounds the range is 1 + 3 + 2 + 3 = 9 characters, so the prefix is
  // made for 9.
  return std::string("API\0", 4) + LengthPrefix(range.size()) + range;
}

std::string RequestEncoder::StartApi(int client_id) {
  FieldWriter out;
  out.Int(OutgoingId::kStartApi).Int(2).Int(client_id).Text("");  // no optional capabilities
  return out.Payload();
}

std::string RequestEncoder::ReqContractDetails(int req_id, const Contract& contract) const {
  // This check also covers SecIdType, SecId and IssuerId, which are written after the contract
  // block, so they need no check of their own.
  RequireAscii(contract);
  FieldWriter out;
  out.Int(OutgoingId::kReqContractData).Int(8).Int(req_id);
  WriteContract(out, contract);
  out.Bool(contract.IncludeExpired)
      .Text(contract.SecIdType)
      .Text(contract.SecId)
      .Text(contract.IssuerId);
  return out.Payload();
}

std::string RequestEncoder::ReqMatchingSymbols(int req_id, const std::string& pattern) const {
  RequireAscii({{"pattern", pattern}});
  FieldWriter out;
  out.Int(OutgoingId::kReqMatchingSymbols).Int(req_id).Text(pattern);
  return out.Payload();
}

std::string RequestEncoder::ReqSecDefOptParams(int req_id, const std::string& underlying_symbol,
                                               const std::string& fut_fop_exchange,
                                               const std::string& underlying_sec_type,
                                               int underlying_con_id) const {
  RequireAscii({{"underlyingSymbol", underlying_symbol},
                {"futFopExchange", fut_fop_exchange},
                {"underlyingSecType", underlying_sec_type}});
  FieldWriter out;
  out.Int(OutgoingId::kReqSecDefOptParams)
      .Int(req_id)
      .Text(underlying_symbol)
      .Text(fut_fop_exchange)
      .Text(underlying_sec_type)
      .Int(underlying_con_id);
  return out.Payload();
}

std::string RequestEncoder::ReqHistoricalData(int req_id, const Contract& contract,
                                              const std::string& end_date_time,
                                              const std::string& duration,
                                              const std::string& bar_size,
                                              const std::string& what_to_show, int use_rth,
                                              int format_date, bool keep_up_to_date,
                                              const std::vector<TagValue>& chart_options) const {
  RequireAscii(contract);
  // These names are the ones a refusal shows to the user; their order here is free, unlike the
  // order of the writes below.
  RequireAscii({{"endDateTime", end_date_time},
                {"barSizeSetting", bar_size},
                {"durationStr", duration},
                {"whatToShow", what_to_show}});
  RequireAscii("chartOptions", chart_options);
  FieldWriter out;
  out.Int(OutgoingId::kReqHistoricalData).Int(req_id);
  WriteContract(out, contract);
  // The wire order differs from the parameter order: bar size goes before duration, and use_rth
  // sits between duration and what_to_show. Both texts are plain strings, so swapping them would
  // compile and only show up in how TWS answers.
  out.Bool(contract.IncludeExpired)
      .Text(end_date_time)
      .Text(bar_size)
      .Text(duration)
      .Int(use_rth)
      .Text(what_to_show)
      .Int(format_date);
  // The legs come after the format date here, whereas ReqMktData writes them directly after the
  // contract block. For anything but a "BAG" this adds nothing and keep_up_to_date follows
  // format_date immediately.
  WriteDataComboLegs(out, contract);
  out.Bool(keep_up_to_date).Options(chart_options);
  return out.Payload();
}

std::string RequestEncoder::ReqHistoricalTicks(int req_id, const Contract& contract,
                                               const std::string& start_date_time,
                                               const std::string& end_date_time,
                                               int number_of_ticks, const std::string& what_to_show,
                                               int use_rth, bool ignore_size,
                                               const std::vector<TagValue>& misc_options) const {
  RequireAscii(contract);
  RequireAscii({{"startDateTime", start_date_time},
                {"endDateTime", end_date_time},
                {"whatToShow", what_to_show}});
  RequireAscii("miscOptions", misc_options);
  FieldWriter out;
  out.Int(OutgoingId::kReqHistoricalTicks).Int(req_id);
  WriteContract(out, contract);
  // Start and end are both always written, an unused one as an empty text, because leaving a field
  // out would shift those after it.
  out.Bool(contract.IncludeExpired)
      .Text(start_date_time)
      .Text(end_date_time)
      .Int(number_of_ticks)
      .Text(what_to_show)
      .Int(use_rth)
      .Bool(ignore_size)
      .Options(misc_options);
  return out.Payload();
}

std::string RequestEncoder::ReqTickByTickData(int req_id, const Contract& contract,
                                              const std::string& tick_type, int number_of_ticks,
                                              bool ignore_size) const {
  RequireAscii(contract);
  RequireAscii({{"tickType", tick_type}});
  FieldWriter out;
  out.Int(OutgoingId::kReqTickByTickData).Int(req_id);
  WriteContract(out, contract);
  // IncludeExpired is not written here, unlike in the historical requests; the tick type follows
  // the contract block directly.
  out.Text(tick_type).Int(number_of_ticks).Bool(ignore_size);
  return out.Payload();
}

std::string RequestEncoder::CancelTickByTickData(int req_id) const {
  FieldWriter out;
  // The id is the only link to the subscription, so it must be the one given to ReqTickByTickData.
  out.Int(OutgoingId::kCancelTickByTickData).Int(req_id);
  return out.Payload();
}

std::string RequestEncoder::ReqMktData(int ticker_id, const Contract& contract,
                                       const std::string& generic_tick_list, bool snapshot,
                                       bool regulatory_snapshot,
                                       const std::vector<TagValue>& mkt_data_options) const {
  RequireAscii(contract);
  RequireAscii({{"genericTickList", generic_tick_list}});
  RequireAscii("mktDataOptions", mkt_data_options);
  FieldWriter out;
  out.Int(OutgoingId::kReqMktData).Int(11).Int(ticker_id);
  WriteContract(out, contract);
  // The legs must precede the delta-neutral flag; a contract that is not a "BAG" goes straight
  // from its block to that flag.
  WriteDataComboLegs(out, contract);
  out.Bool(false)  // no delta-neutral contract
      .Text(generic_tick_list)
      .Bool(snapshot)
      .Bool(regulatory_snapshot)
      .Options(mkt_data_options);
  return out.Payload();
}

std::string RequestEncoder::CancelMktData(int ticker_id) const {
  FieldWriter out;
  // ticker_id must be the one the ReqMktData subscription was opened with.
  out.Int(OutgoingId::kCancelMktData).Int(2).Int(ticker_id);
  return out.Payload();
}

std::string RequestEncoder::ReqMarketDataType(int market_data_type) const {
  FieldWriter out;
  out.Int(OutgoingId::kReqMarketDataType).Int(1).Int(market_data_type);
  return out.Payload();
}

std::string RequestEncoder::ReqCurrentTimeInMillis() const {
  FieldWriter out;
  out.Int(OutgoingId::kReqCurrentTimeInMillis);
  return out.Payload();
}

std::string RequestEncoder::ReqAccountSummary(int req_id, const std::string& group,
                                              const std::string& tags) const {
  RequireAscii({{"groupName", group}, {"tags", tags}});
  FieldWriter out;
  // The tags travel as one comma-separated text, so the whole list is a single field.
  out.Int(OutgoingId::kReqAccountSummary).Int(1).Int(req_id).Text(group).Text(tags);
  return out.Payload();
}

std::string RequestEncoder::ReqPnL(int req_id, const std::string& account,
                                   const std::string& model_code) const {
  RequireAscii({{"account", account}, {"modelCode", model_code}});
  FieldWriter out;
  out.Int(OutgoingId::kReqPnL).Int(req_id).Text(account).Text(model_code);
  return out.Payload();
}

std::string RequestEncoder::CancelPnL(int req_id) const {
  FieldWriter out;
  out.Int(OutgoingId::kCancelPnL).Int(req_id);
  return out.Payload();
}

std::string RequestEncoder::ReqAccountUpdates(bool subscribe,
                                              const std::string& account_code) const {
  RequireAscii({{"acctCode", account_code}});
  FieldWriter out;
  // One message both starts and stops the updates; the flag alone tells them apart, which is why
  // there is no separate cancel method for it.
  out.Int(OutgoingId::kReqAccountUpdates).Int(2).Bool(subscribe).Text(account_code);
  return out.Payload();
}

// Neither this request nor its cancellation carries a request id, so they act on the client's
// position subscription as a whole.
std::string RequestEncoder::ReqPositions() const { return Simple(OutgoingId::kReqPositions, 1); }

std::string RequestEncoder::CancelPositions() const {
  return Simple(OutgoingId::kCancelPositions, 1);
}

std::string RequestEncoder::ReqAllOpenOrders() const {
  return Simple(OutgoingId::kReqAllOpenOrders, 1);
}

std::string RequestEncoder::ReqExecutions(int req_id, const ExecutionFilter& filter) const {
  RequireAscii({{"acctCode", filter.AcctCode},
                {"time", filter.Time},
                {"symbol", filter.Symbol},
                {"secType", filter.SecType},
                {"exchange", filter.Exchange},
                {"side", filter.Side}});
  // Without the day filter TWS answers with today's executions only: never drop it silently.
  if (filter.LastNDays != kUnsetInteger) {
    RequireServerField(server_version_, ServerVersions::Gate::ParametrizedDaysOfExecutions,
                       "lastNDays");
  }
  if (!filter.SpecificDates.empty()) {
    RequireServerField(server_version_, ServerVersions::Gate::ParametrizedDaysOfExecutions,
                       "specificDates");
  }
  FieldWriter out;
  out.Int(OutgoingId::kReqExecutions)
      .Int(3)
      .Int(req_id)
      .Int(filter.ClientId)
      .Text(filter.AcctCode)
      .Text(filter.Time)
      .Text(filter.Symbol)
      .Text(filter.SecType)
      .Text(filter.Exchange)
      .Text(filter.Side);
  // Both fields go out whenever the server knows them, even when unset, because it then expects
  // them. For an older server they are left out, and nothing is lost: the checks above have
  // already thrown if either filter was set.
  if (ServerVersions::Has(server_version_, ServerVersions::Gate::ParametrizedDaysOfExecutions)) {
    // The count tells the server how many dates follow: two dates produce the count 2 and then two
    // integers, none produces 0 and nothing more.
    out.IntMax(filter.LastNDays).Int(static_cast<int>(filter.SpecificDates.size()));
    for (int date : filter.SpecificDates) out.Int(date);
  }
  return out.Payload();
}

std::string RequestEncoder::CancelOrder(int order_id, const OrderCancel& order_cancel) const {
  RequireAscii({{"manualOrderCancelTime", order_cancel.ManualOrderCancelTime},
                {"extOperator", order_cancel.ExtOperator}});
  FieldWriter out;
  // A default OrderCancel still fills its three fields, with two empty texts and an unset
  // indicator, so the message keeps the same layout with or without attributes.
  out.Int(OutgoingId::kCancelOrder)
      .Int(order_id)
      .Text(order_cancel.ManualOrderCancelTime)
      .Text(order_cancel.ExtOperator)
      .IntMax(order_cancel.ManualOrderIndicator);
  return out.Payload();
}

}  // namespace vc::ibkr
