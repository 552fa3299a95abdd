#pragma once

#include <QFuture>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/market/QuoteBook.h"
#include "core/marketdata/Instrument.h"
#include "ibkr/gateway/TwsConnectionSettings.h"
#include "ibkr/twsapi/Contract.h"

namespace vc::ibkr {

class TwsGateway;

// How long a quotes connection waits; tests shorten them.
struct QuotesConnectionWaits {
  std::chrono::milliseconds Connect{8000};  // for the Connected state after the connect call
  std::chrono::milliseconds ConnectPoll{100};
  std::chrono::milliseconds HistoryGate{700};  // at least this long between two day histories
  std::chrono::milliseconds Details{10000};    // for contract details: front month, trading hours
};

// The watch list's own data-only TWS connection: it connects, asks for delayed-frozen data and
// subscribes every watched instrument (streaming prices, the day's five-minute history and the
// trading hours), feeding one QuoteBook.
//
// Threads: the gateway's reader thread only feeds the book (its handlers hold the book, never
// this object). Connecting, waiting and subscribing run on the pool and the shared timer thread;
// every future finishes on a pool thread. Any thread may call the operations. The gateway belongs
// to no thread and goes with the last owner of this object, which is never its reader thread.
class QuotesConnection : public std::enable_shared_from_this<QuotesConnection> {
 public:
  // The instruments to subscribe when the connection opens; called on a pool thread.
  using WatchlistSource = std::function<std::vector<core::InstrumentPtr>()>;

  static constexpr const char* ConnectTimedOut =
      "el Gateway no respondió a la conexión de cotizaciones; ¿está su clientId en uso?";
  // The API's delayed-frozen market data type.
  static constexpr int DelayedFrozenData = 4;

  // A connection that has not connected yet, with these settings as they are.
  static std::shared_ptr<QuotesConnection> Create(const TwsConnectionSettings& settings,
                                                  QuotesConnectionWaits waits,
                                                  std::shared_ptr<core::QuoteBook> book,
                                                  WatchlistSource watchlist);
  ~QuotesConnection();
  QuotesConnection(const QuotesConnection&) = delete;
  QuotesConnection& operator=(const QuotesConnection&) = delete;

  TwsGateway& Gateway() { return *gateway_; }
  const std::shared_ptr<core::QuoteBook>& Book() const { return book_; }
  // Whether the gateway has reached the Connected state at some point.
  bool WasConnected() const { return reached_connected_->load(); }

  // Connects, waits for the Connected state, asks for delayed-frozen data and subscribes the
  // watch list; finishes once every subscription has. Fails with core::TimeoutError
  // ConnectTimedOut when the state does not come in time, with core::InvalidOperationError when
  // the gateway is not connected to send, or with whatever else a subscription failed with.
  QFuture<void> OpenAsync();
  // Starts the instrument's streaming prices, day history and trading hours, unless its symbol
  // has no ticker in the book or has a request already. A symbol that cannot be subscribed (no
  // contract, no answer, no connection) simply stays without data; other failures fail the
  // future.
  QFuture<void> SubscribeAsync(core::InstrumentPtr instrument);
  // Stops a symbol's streaming prices; nothing while not connected.
  void CancelMarketData(int request_id);
  // Ends the connection for good: a connect still running is cancelled and nothing more is sent.
  void Disconnect();

 private:
  class PacedQueue;
  struct Opening;

  QuotesConnection(const TwsConnectionSettings& settings, QuotesConnectionWaits waits,
                   std::shared_ptr<core::QuoteBook> book, WatchlistSource watchlist);

  void HookGateway();
  void ConnectGateway();
  static void SchedulePoll(std::weak_ptr<QuotesConnection> connection,
                           std::shared_ptr<Opening> opening, std::chrono::milliseconds delay);
  static void Poll(const std::weak_ptr<QuotesConnection>& connection,
                   const std::shared_ptr<Opening>& opening);
  void SubscribeAll(const std::shared_ptr<Opening>& opening);
  // Claims the symbol's request in the book and sends the three requests.
  void Request(const core::Instrument& instrument, const Contract& contract);
  void RequestDayHistory(const Contract& contract, const std::string& symbol);
  void LoadSessions(const Contract& contract, const core::InstrumentPtr& instrument);

  const QuotesConnectionWaits waits_;
  const std::shared_ptr<core::QuoteBook> book_;
  const WatchlistSource watchlist_;
  const std::shared_ptr<std::atomic<bool>> reached_connected_;
  std::atomic<bool> stopped_{false};
  std::shared_ptr<PacedQueue> history_gate_;
  std::unique_ptr<TwsGateway> gateway_;  // last: its reader stops before the rest goes
};

}  // namespace vc::ibkr
