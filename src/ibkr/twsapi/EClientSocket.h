#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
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

// The steps of the client where a test can hold a thread, to replay an interleaving exactly.
enum class ClientStep {
  ReaderWillRead,  // the reader thread is about to read the socket
  SendWillWrite,   // a request is encoded and about to be written
};

// One API connection to TWS or IB Gateway over the TWS socket protocol.
//
// eConnect does the handshake on the calling thread; an EReader then reads the socket on its
// own thread, and EReader::processMsgs calls the EWrapper on whichever thread runs it. Requests
// may be sent from any thread: each goes out whole, on the connection that was current when it
// was made. A request made without a connection, or whose connection ended before it was
// written, is reported as error 504 with the request's id (-1 for requests without one) and not
// sent; so is one the client refuses (503: a field the server version cannot carry; 579: a text
// that is not printable ASCII), on the calling thread and before anything is written.
//
// The kernel hands a closed descriptor's number to the next socket, so the descriptor is closed
// only once nothing of its connection can use it: other threads only shut it down; it is closed
// after the reader attached to it has been destroyed (its thread joined), and never while a
// request is being written. eConnect while a reader is still attached is refused.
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
  // Ends the connection: the socket is shut down, the reader wakes, and connectionClosed is
  // delivered on this thread unless it was already delivered for this connection. The descriptor
  // is closed once the reader is destroyed, or by the next eConnect.
  void eDisconnect();
  bool IsConnected() const { return live_connection_.load() != 0; }
  int ServerVersion() const { return server_version_.load(); }
  std::string TwsConnectionTime() const;
  // Bounds the socket connect and the handshake together (10 s unless set).
  void SetConnectTimeout(std::chrono::milliseconds timeout) { connect_timeout_ = timeout; }
  // Tests only: called on the thread that reaches each ClientStep. Set before eConnect.
  void SetStepHook(std::function<void(ClientStep)> hook) { step_hook_ = std::move(hook); }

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
  // The descriptor for the reader being started; it stays open while the reader is attached.
  int Socket() const;
  // An EReader is attached from its construction until its thread has been joined.
  void AttachReader() { readers_.fetch_add(1); }
  void DetachReader();
  // Any thread: a blocked read or write returns; the descriptor stays open.
  void ShutdownSocket();
  // Only while no reader is attached and the connection has ended.
  void CloseSocket();
  void Reached(ClientStep step) const {
    if (step_hook_) step_hook_(step);
  }
  std::string TakePendingInput();

  EWrapper* wrapper_;
  EReaderMonitorSignal* signal_;
  // Requests are written under send_mutex_. The descriptor is shut down under fd_mutex_ alone,
  // so that a write blocked on a stalled peer never holds up a disconnect; it changes and is
  // closed only under both (send_mutex_ first), so a write never finds its number reused.
  std::mutex send_mutex_;
  mutable std::mutex fd_mutex_;
  int fd_ = -1;
  // The number of the current connection while it is up, 0 otherwise; each connection gets a new
  // one, so a request encoded for a connection is written only while that one is current.
  std::atomic<uint64_t> live_connection_{0};
  uint64_t connections_made_ = 0;  // eConnect only
  std::atomic<int> readers_{0};
  // True while there is no connection whose end is still to be reported.
  std::atomic<bool> close_reported_{true};
  std::atomic<bool> disconnect_requested_{false};
  std::atomic<int> server_version_{0};
  mutable std::mutex state_mutex_;
  std::string connection_time_;
  std::string pending_input_;  // bytes that followed the handshake reply
  std::chrono::milliseconds connect_timeout_{10000};
  std::function<void(ClientStep)> step_hook_;
};

}  // namespace vc::ibkr
