#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ibkr/twsapi/Contract.h"
#include "ibkr/twsapi/EReaderMonitorSignal.h"
#include "ibkr/twsapi/EWrapper.h"
#include "ibkr/twsapi/Execution.h"
#include "ibkr/twsapi/Order.h"
#include "ibkr/twsapi/RequestEncoder.h"

namespace vc::ibkr {

// Client-side codes reported through EWrapper::error.
struct ClientErrorCode {
  static constexpr int kConnectFailed = 502;
  static constexpr int kUpgradeTws = 503;
  static constexpr int kNotConnected = 504;
  static constexpr int kInvalidRequest = 508;
  static constexpr int kSendFailed = 509;
  static constexpr int kInvalidText = 579;
};

// One API connection to TWS or IB Gateway over the TWS socket protocol.
//
// eConnect does the handshake on the calling thread; an EReader then reads the socket on its
// own thread, and EReader::processMsgs calls the EWrapper on whichever thread runs it. Requests
// may be sent from any thread: each goes out whole. A request made without a connection is
// reported as error 504 with the request's id (-1 for requests without one) and not sent; so is
// one the client refuses (503: a field the server version cannot carry; 579: a text that is not
// printable ASCII), on the calling thread and before anything is written.
class EClientSocket {
 public:
  EClientSocket(EWrapper* wrapper, EReaderMonitorSignal* signal);
  ~EClientSocket();
  EClientSocket(const EClientSocket&) = delete;
  EClientSocket& operator=(const EClientSocket&) = delete;

  // Connects, offers the protocol range, checks the server version and starts the API with the
  // client id. Every failure (socket refused, no answer, a server version outside 197..200)
  // is reported as error 502 with id -1 and leaves the client disconnected. No extra
  // authentication exists; the flag is accepted for the API's signature only.
  bool eConnect(const std::string& host, int port, int client_id, bool extra_auth = false);
  // Ends the connection: the socket is shut, the reader wakes, and connectionClosed is
  // delivered on this thread unless it was already delivered for this connection.
  void eDisconnect();
  bool IsConnected() const { return connected_.load(); }
  int ServerVersion() const { return server_version_.load(); }
  std::string TwsConnectionTime() const;
  // Bounds the socket connect and the handshake together (10 s unless set).
  void SetConnectTimeout(std::chrono::milliseconds timeout) { connect_timeout_ = timeout; }

  void reqContractDetails(int req_id, const Contract& contract);
  void reqMatchingSymbols(int req_id, const std::string& pattern);
  void reqSecDefOptParams(int req_id, const std::string& underlying_symbol,
                          const std::string& fut_fop_exchange,
                          const std::string& underlying_sec_type, int underlying_con_id);
  void reqHistoricalData(int ticker_id, const Contract& contract, const std::string& end_date_time,
                         const std::string& duration_str, const std::string& bar_size_setting,
                         const std::string& what_to_show, int use_rth, int format_date,
                         bool keep_up_to_date, const std::vector<TagValue>& chart_options);
  void reqHistoricalTicks(int req_id, const Contract& contract, const std::string& start_date_time,
                          const std::string& end_date_time, int number_of_ticks,
                          const std::string& what_to_show, int use_rth, bool ignore_size,
                          const std::vector<TagValue>& misc_options);
  void reqTickByTickData(int req_id, const Contract& contract, const std::string& tick_type,
                         int number_of_ticks, bool ignore_size);
  void cancelTickByTickData(int req_id);
  void reqMktData(int ticker_id, const Contract& contract, const std::string& generic_tick_list,
                  bool snapshot, bool regulatory_snapshot,
                  const std::vector<TagValue>& mkt_data_options);
  void cancelMktData(int ticker_id);
  void reqMarketDataType(int market_data_type);
  void reqCurrentTimeInMillis();

  void reqAccountSummary(int req_id, const std::string& group, const std::string& tags);
  void reqPnL(int req_id, const std::string& account, const std::string& model_code);
  void cancelPnL(int req_id);
  void reqAccountUpdates(bool subscribe, const std::string& acct_code);
  void reqPositions();
  void cancelPositions();

  void reqExecutions(int req_id, const ExecutionFilter& filter);
  void reqAllOpenOrders();
  void placeOrder(int id, const Contract& contract, const Order& order);
  void cancelOrder(int order_id, const OrderCancel& order_cancel);

 private:
  friend class EReader;

  void Send(int id, const std::function<std::string(const RequestEncoder&)>& build);
  bool FailConnect(const std::string& text);
  // The reader reached the end of the stream (peer close or broken frame).
  void OnStreamClosed();
  int Socket() const { return fd_.load(); }
  std::string TakePendingInput();

  EWrapper* wrapper_;
  EReaderMonitorSignal* signal_;
  std::atomic<int> fd_{-1};
  std::atomic<bool> connected_{false};
  // True while there is no connection whose end is still to be reported.
  std::atomic<bool> close_reported_{true};
  std::atomic<bool> disconnect_requested_{false};
  std::atomic<int> server_version_{0};
  mutable std::mutex state_mutex_;
  std::string connection_time_;
  std::string pending_input_;  // bytes that followed the handshake reply
  std::mutex send_mutex_;
  std::chrono::milliseconds connect_timeout_{10000};
};

}  // namespace vc::ibkr
