/*
 * Declares the encoder that turns typed API requests into message payloads. The one thing its
 * objects hold is a server version, so the handshake bytes, which go out before a version is
 * agreed, come from a static method, and an encoder is built once the answer is known. The other
 * methods are const and return a string of their own, so no call depends on an earlier one. The
 * results still need the length prefix of WireFormat.h before they travel as frames.
 */
#pragma once

#include <string>
#include <vector>

#include "ibkr/twsapi/Contract.h"
#include "ibkr/twsapi/Execution.h"
#include "ibkr/twsapi/Order.h"
#include "ibkr/twsapi/TwsApiBasics.h"

namespace vc::ibkr {

// Builds the payload of each request (fields without the length prefix) for one server
// version. A method throws TwsRequestRefused for a text that is not printable ASCII or a field
// the server version cannot carry (RequestChecks.h).
class RequestEncoder {
 public:
  // Stores the version as given, without a range check; testing it with
  // ServerVersions::IsSupported (197 to 200) is up to the caller.
  explicit RequestEncoder(int server_version) : server_version_(server_version) {}

  // The bytes sent right after connecting: "API\0" and the offered version range.
  static std::string Handshake();
  // Static, so its layout cannot vary with an encoder's server version.
  static std::string StartApi(int client_id);

  std::string ReqContractDetails(int req_id, const Contract& contract) const;
  std::string ReqMatchingSymbols(int req_id, const std::string& pattern) const;
  std::string ReqSecDefOptParams(int req_id, const std::string& underlying_symbol,
                                 const std::string& fut_fop_exchange,
                                 const std::string& underlying_sec_type,
                                 int underlying_con_id) const;
  std::string ReqHistoricalData(int req_id, const Contract& contract,
                                const std::string& end_date_time, const std::string& duration,
                                const std::string& bar_size, const std::string& what_to_show,
                                int use_rth, int format_date, bool keep_up_to_date,
                                const std::vector<TagValue>& chart_options) const;
  // The start and end times are neighbouring strings: swapping them compiles without a warning.
  std::string ReqHistoricalTicks(int req_id, const Contract& contract,
                                 const std::string& start_date_time,
                                 const std::string& end_date_time, int number_of_ticks,
                                 const std::string& what_to_show, int use_rth, bool ignore_size,
                                 const std::vector<TagValue>& misc_options) const;
  std::string ReqTickByTickData(int req_id, const Contract& contract, const std::string& tick_type,
                                int number_of_ticks, bool ignore_size) const;
  std::string CancelTickByTickData(int req_id) const;
  std::string ReqMktData(int ticker_id, const Contract& contract,
                         const std::string& generic_tick_list, bool snapshot,
                         bool regulatory_snapshot,
                         const std::vector<TagValue>& mkt_data_options) const;
  std::string CancelMktData(int ticker_id) const;
  std::string ReqMarketDataType(int market_data_type) const;
  std::string ReqCurrentTimeInMillis() const;

  std::string ReqAccountSummary(int req_id, const std::string& group,
                                const std::string& tags) const;
  std::string ReqPnL(int req_id, const std::string& account, const std::string& model_code) const;
  std::string CancelPnL(int req_id) const;
  std::string ReqAccountUpdates(bool subscribe, const std::string& account_code) const;
  std::string ReqPositions() const;
  std::string CancelPositions() const;

  // The layout depends on the version: by ServerVersions::kGates the day count and specific dates
  // are sent from 200 on, so a 199 server gets a shorter message.
  std::string ReqExecutions(int req_id, const ExecutionFilter& filter) const;
  std::string ReqAllOpenOrders() const;
  // The imbalanceOnly field at the end belongs to servers from 199 on; 197 and 198 do not have it.
  std::string PlaceOrder(int order_id, const Contract& contract, const Order& order) const;
  std::string CancelOrder(int order_id, const OrderCancel& order_cancel) const;

 private:
  // No setter exists: a new connection that agrees on another version needs a new encoder.
  int server_version_;
};

}  // namespace vc::ibkr
