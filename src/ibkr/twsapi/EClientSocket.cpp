/*
 * Carries one TWS connection from handshake to close and writes the requests on it. eConnect
 * greets the server on the calling thread and publishes the connection by giving live_connection_
 * a new number. The request methods all go through Send, which encodes for the negotiated server
 * version and writes only while that number still stands. eDisconnect and OnStreamClosed end a
 * connection by zeroing the number and shutting the socket down, and whichever comes first reports
 * it. Closing the descriptor is a later step, taken when the last reader detaches, or else by the
 * next eConnect or the destructor.
 */
#include "ibkr/twsapi/EClientSocket.h"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "ibkr/twsapi/RequestChecks.h"
#include "ibkr/twsapi/ServerVersions.h"
#include "ibkr/twsapi/SocketIo.h"
#include "ibkr/twsapi/WireFormat.h"

namespace vc::ibkr {

// Neither pointer is owned, and both must outlive the client. The signal may be null; the wrapper
// is called without a check.
EClientSocket::EClientSocket(EWrapper* wrapper, EReaderMonitorSignal* signal)
    : wrapper_(wrapper), signal_(signal) {}

// Unlike eDisconnect, this neither calls connectionClosed nor wakes the signal.
EClientSocket::~EClientSocket() { CloseSocket(); }

// Returns a copy made under the lock, since eConnect may replace the text on another thread. It is
// empty before the first handshake and keeps its last value after a disconnect.
std::string EClientSocket::TwsConnectionTime() const {
  std::lock_guard lock(state_mutex_);
  return connection_time_;
}

bool EClientSocket::eConnect(const std::string& host, int port, int client_id, bool) {
  // A live connection is kept as it is, even when host, port or client id differ from those it was
  // made with.
  if (IsConnected()) return true;
  if (readers_.load() > 0) {
    // That reader may still read the old descriptor, whose number the new socket could get.
    wrapper_->error(-1, 0, ClientErrorCode::kConnectFailed,
                    "No se pudo conectar con TWS: la conexión anterior aún se está cerrando", "");
    return false;
  }
  // Cleared before the attempt starts, so that an eDisconnect which ended the previous connection
  // does not cancel this one.
  disconnect_requested_ = false;
  CloseSocket();
  const std::string where = host + ":" + std::to_string(port);
  // One deadline covers the connect and the wait for the greeting: with 10 s allowed, a connect
  // that takes 4 s leaves 6 s for the reply.
  const auto deadline = SocketIo::Clock::now() + connect_timeout_;

  std::string reason;
  int fd = SocketIo::Connect(host, port, deadline, &reason);
  if (fd < 0) return FailConnect("No se pudo conectar con TWS en " + where + ": " + reason);
  {
    // From here eDisconnect can shut the handshake down.
    std::scoped_lock lock(send_mutex_, fd_mutex_);
    fd_ = fd;
  }
  // eDisconnect sets the flag before it shuts the socket down. If it ran before fd_ was stored, it
  // missed this descriptor but the flag shows here; if it runs later, it shuts this descriptor
  // down.
  if (disconnect_requested_) return FailConnect("Conexión con TWS cancelada");
  if (!SocketIo::WriteAll(fd, RequestEncoder::Handshake())) {
    return FailConnect("TWS cerró la conexión en " + where + " durante el saludo");
  }

  // The first frame answers the handshake: server version, then connection time.
  std::string input;
  std::string reply;
  // The reply may arrive in pieces or with later frames attached, so bytes accumulate until one
  // whole frame is there. With a length of 30, the loop needs 34 bytes; if 40 have come, bytes 4
  // to 33 are the reply and the last 6 become pending_input_.
  while (true) {
    if (input.size() >= 4) {
      uint32_t length = ReadLengthPrefix(input.data());
      if (length == 0 || length > kMaxFrameLength) {
        return FailConnect("Respuesta de saludo no válida de " + where);
      }
      if (input.size() >= 4 + length) {
        reply = input.substr(4, length);
        std::lock_guard lock(state_mutex_);
        // These bytes have already left the socket, so the reader has to get them through
        // TakePendingInput or the stream would resume in the middle of a frame.
        pending_input_ = input.substr(4 + length);
        break;
      }
    }
    if (!SocketIo::WaitReadable(fd, deadline)) {
      return FailConnect("TWS no respondió al saludo en " + where);
    }
    char chunk[4096];
    long count = SocketIo::ReadSome(fd, chunk, sizeof(chunk));
    // Zero is the end of the stream and a negative count an error; both end the attempt.
    if (count <= 0) {
      return FailConnect("TWS cerró la conexión en " + where + " durante el saludo");
    }
    input.append(chunk, static_cast<size_t>(count));
  }

  // The fields are views, so reply is declared outside the loop and outlives their use.
  std::vector<std::string_view> fields = SplitFields(reply);
  int version = 0;
  if (fields.empty() ||
      std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), version).ec !=
          std::errc()) {
    return FailConnect("Respuesta de saludo no válida de " + where);
  }
  if (!ServerVersions::IsSupported(version)) {
    return FailConnect("Versión de TWS no compatible: " + std::to_string(version));
  }
  // Stored before live_connection_ is set, because Send reads the version as soon as it sees a
  // live connection.
  server_version_ = version;
  {
    std::lock_guard lock(state_mutex_);
    connection_time_ = fields.size() > 1 ? std::string(fields[1]) : std::string();
  }

  // Written directly because Send refuses everything until live_connection_ is set. For the same
  // reason no other request can get ahead of this frame.
  std::string start_api = RequestEncoder::StartApi(client_id);
  if (!SocketIo::WriteAll(fd, LengthPrefix(start_api.size()) + start_api) ||
      disconnect_requested_) {
    return FailConnect("TWS cerró la conexión en " + where + " durante el saludo");
  }
  // Rearmed before the connection goes live, so that its end can be reported once.
  close_reported_ = false;
  // The counter is incremented first, so numbers start at 1 and 0 stays free to mean no
  // connection.
  live_connection_ = ++connections_made_;
  return true;
}

// Returns false so that eConnect can return its result directly. The client is already
// disconnected when the handler runs, and connectionClosed is not called for an attempt that never
// went live.
bool EClientSocket::FailConnect(const std::string& text) {
  live_connection_ = 0;
  CloseSocket();  // no reader was attached to it yet
  wrapper_->error(-1, 0, ClientErrorCode::kConnectFailed, text, "");
  return false;
}

// The order matters: the flag stops a handshake in progress, the zeroed number stops new requests,
// and only then is the socket shut down. The signal wakes a thread waiting for messages. The
// exchange lets only one of this method and OnStreamClosed report the end, and a repeated call
// reports nothing.
void EClientSocket::eDisconnect() {
  disconnect_requested_ = true;
  live_connection_ = 0;
  ShutdownSocket();
  if (signal_ != nullptr) signal_->issueSignal();
  if (!close_reported_.exchange(true)) wrapper_->connectionClosed();
}

void EClientSocket::OnStreamClosed() {
  // Its reader is still attached, so no later connection exists yet.
  live_connection_ = 0;
  // Only a shutdown, since the reader still holds the descriptor; DetachReader closes it later.
  ShutdownSocket();
  if (!close_reported_.exchange(true)) wrapper_->connectionClosed();
}

int EClientSocket::Socket() const {
  std::lock_guard lock(fd_mutex_);
  return fd_;
}

// fetch_sub returns the count before the subtraction, so 1 means this was the last reader. If the
// connection is still up, the descriptor stays open for the requests.
void EClientSocket::DetachReader() {
  // The reader has joined: once the connection is over, nothing reads its descriptor any more.
  if (readers_.fetch_sub(1) == 1 && !IsConnected()) CloseSocket();
}

void EClientSocket::ShutdownSocket() {
  std::lock_guard lock(fd_mutex_);
  SocketIo::Shutdown(fd_);
}

// Taking send_mutex_ as well makes this wait for a request being written. Leaving -1 in fd_ keeps
// a second call from closing a number that may by then belong to another socket.
void EClientSocket::CloseSocket() {
  std::scoped_lock lock(send_mutex_, fd_mutex_);
  SocketIo::Shutdown(fd_);
  SocketIo::Close(std::exchange(fd_, -1));
}

// Hands the bytes over once: a second call gets an empty string until another handshake leaves
// some.
std::string EClientSocket::TakePendingInput() {
  std::lock_guard lock(state_mutex_);
  return std::exchange(pending_input_, std::string());
}

// Encodes outside the locks and writes under send_mutex_. Problems are reported through the
// wrapper under the request's id, on the calling thread.
void EClientSocket::Send(int id, const std::function<std::string(const RequestEncoder&)>& build) {
  // Remembered so that the write can tell whether the connection was replaced meanwhile. A request
  // encoded for connection 3 is dropped with error 504 if connection 4 is live by then, since its
  // layout and its ids belong to the old one.
  const uint64_t connection = live_connection_.load();
  if (connection == 0) {
    wrapper_->error(id, 0, ClientErrorCode::kNotConnected, "Sin conexión con TWS", "");
    return;
  }
  std::string frame;
  try {
    std::string payload = build(RequestEncoder(ServerVersion()));
    frame = LengthPrefix(payload.size()) + payload;
  } catch (const TwsRequestRefused& e) {
    wrapper_->error(id, 0, e.Code(), e.what(), "");
    return;
  } catch (const std::invalid_argument& e) {
    // An argument the encoder rejects is reported as 508; a TwsRequestRefused above brings its own
    // code.
    wrapper_->error(id, 0, ClientErrorCode::kInvalidRequest,
                    std::string("Petición a TWS no enviada: ") + e.what(), "");
    return;
  }
  Reached(ClientStep::SendWillWrite);
  bool current = false;
  bool sent = false;
  {
    std::lock_guard lock(send_mutex_);
    // The descriptor cannot change while this lock is held, and it belongs to the connection
    // the request was encoded for only while that one is still the live one.
    current = live_connection_.load() == connection;
    // Holding the lock for the whole frame keeps the bytes of two requests from mixing.
    if (current) sent = SocketIo::WriteAll(fd_, frame);
    // A failed write may have sent part of the frame, after which the server could no longer find
    // the next frame's start, so the connection is given up.
    if (current && !sent) {
      // The reader sees the socket end and reports connectionClosed in order.
      std::lock_guard fd_lock(fd_mutex_);
      SocketIo::Shutdown(fd_);
    }
  }
  // Reported after the locks are released: the mutexes are not recursive, so a handler that sent
  // again or disconnected from inside them would deadlock.
  if (!current) {
    wrapper_->error(id, 0, ClientErrorCode::kNotConnected, "Sin conexión con TWS", "");
    return;
  }
  if (!sent) {
    wrapper_->error(id, 0, ClientErrorCode::kSendFailed, "Error de socket al enviar a TWS", "");
  }
}

// Capturing by reference works here and in the methods below because Send runs the encoder before
// it returns.
void EClientSocket::reqContractDetails(int req_id, const Contract& contract) {
  Send(req_id, [&](const RequestEncoder& e) { return e.ReqContractDetails(req_id, contract); });
}

void EClientSocket::reqMatchingSymbols(int req_id, const std::string& pattern) {
  Send(req_id, [&](const RequestEncoder& e) { return e.ReqMatchingSymbols(req_id, pattern); });
}

void EClientSocket::reqSecDefOptParams(int req_id, const std::string& underlying_symbol,
                                       const std::string& fut_fop_exchange,
                                       const std::string& underlying_sec_type,
                                       int underlying_con_id) {
  Send(req_id, [&](const RequestEncoder& e) {
    return e.ReqSecDefOptParams(req_id, underlying_symbol, fut_fop_exchange, underlying_sec_type,
                                underlying_con_id);
  });
}

void EClientSocket::reqHistoricalData(int ticker_id, const Contract& contract,
                                      const std::string& end_date_time,
                                      const std::string& duration_str,
                                      const std::string& bar_size_setting,
                                      const std::string& what_to_show, int use_rth, int format_date,
                                      bool keep_up_to_date,
                                      const std::vector<TagValue>& chart_options) {
  Send(ticker_id, [&](const RequestEncoder& e) {
    return e.ReqHistoricalData(ticker_id, contract, end_date_time, duration_str, bar_size_setting,
                               what_to_show, use_rth, format_date, keep_up_to_date, chart_options);
  });
}

void EClientSocket::reqHistoricalTicks(int req_id, const Contract& contract,
                                       const std::string& start_date_time,
                                       const std::string& end_date_time, int number_of_ticks,
                                       const std::string& what_to_show, int use_rth,
                                       bool ignore_size,
                                       const std::vector<TagValue>& misc_options) {
  Send(req_id, [&](const RequestEncoder& e) {
    return e.ReqHistoricalTicks(req_id, contract, start_date_time, end_date_time, number_of_ticks,
                                what_to_show, use_rth, ignore_size, misc_options);
  });
}

void EClientSocket::reqTickByTickData(int req_id, const Contract& contract,
                                      const std::string& tick_type, int number_of_ticks,
                                      bool ignore_size) {
  Send(req_id, [&](const RequestEncoder& e) {
    return e.ReqTickByTickData(req_id, contract, tick_type, number_of_ticks, ignore_size);
  });
}

void EClientSocket::cancelTickByTickData(int req_id) {
  Send(req_id, [&](const RequestEncoder& e) { return e.CancelTickByTickData(req_id); });
}

void EClientSocket::reqMktData(int ticker_id, const Contract& contract,
                               const std::string& generic_tick_list, bool snapshot,
                               bool regulatory_snapshot,
                               const std::vector<TagValue>& mkt_data_options) {
  Send(ticker_id, [&](const RequestEncoder& e) {
    return e.ReqMktData(ticker_id, contract, generic_tick_list, snapshot, regulatory_snapshot,
                        mkt_data_options);
  });
}

void EClientSocket::cancelMktData(int ticker_id) {
  Send(ticker_id, [&](const RequestEncoder& e) { return e.CancelMktData(ticker_id); });
}

// This request has no id, so its errors arrive under -1 and cannot be matched to a particular
// call.
void EClientSocket::reqMarketDataType(int market_data_type) {
  Send(-1, [&](const RequestEncoder& e) { return e.ReqMarketDataType(market_data_type); });
}

void EClientSocket::reqCurrentTimeInMillis() {
  Send(-1, [](const RequestEncoder& e) { return e.ReqCurrentTimeInMillis(); });
}

void EClientSocket::reqAccountSummary(int req_id, const std::string& group,
                                      const std::string& tags) {
  Send(req_id, [&](const RequestEncoder& e) { return e.ReqAccountSummary(req_id, group, tags); });
}

void EClientSocket::reqPnL(int req_id, const std::string& account, const std::string& model_code) {
  Send(req_id, [&](const RequestEncoder& e) { return e.ReqPnL(req_id, account, model_code); });
}

void EClientSocket::cancelPnL(int req_id) {
  Send(req_id, [&](const RequestEncoder& e) { return e.CancelPnL(req_id); });
}

void EClientSocket::reqAccountUpdates(bool subscribe, const std::string& acct_code) {
  Send(-1, [&](const RequestEncoder& e) { return e.ReqAccountUpdates(subscribe, acct_code); });
}

void EClientSocket::reqPositions() {
  Send(-1, [](const RequestEncoder& e) { return e.ReqPositions(); });
}

void EClientSocket::cancelPositions() {
  Send(-1, [](const RequestEncoder& e) { return e.CancelPositions(); });
}

void EClientSocket::reqExecutions(int req_id, const ExecutionFilter& filter) {
  Send(req_id, [&](const RequestEncoder& e) { return e.ReqExecutions(req_id, filter); });
}

void EClientSocket::reqAllOpenOrders() {
  Send(-1, [](const RequestEncoder& e) { return e.ReqAllOpenOrders(); });
}

// The order id doubles as the request id, so a refusal or a failed send is reported against the
// order itself.
void EClientSocket::placeOrder(int id, const Contract& contract, const Order& order) {
  Send(id, [&](const RequestEncoder& e) { return e.PlaceOrder(id, contract, order); });
}

void EClientSocket::cancelOrder(int order_id, const OrderCancel& order_cancel) {
  Send(order_id, [&](const RequestEncoder& e) { return e.CancelOrder(order_id, order_cancel); });
}

}  // namespace vc::ibkr
