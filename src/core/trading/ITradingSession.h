#pragma once

#include <QFuture>
#include <QObject>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "core/marketdata/Instrument.h"
#include "core/trading/BreakEvenResult.h"
#include "core/trading/ExecutionReport.h"
#include "core/trading/Order.h"
#include "core/trading/SideAndKind.h"
#include "core/trading/TradingSnapshot.h"

namespace vc::core {

// What kind of destination a session trades with.
enum class SessionKind : int32_t {
  Paper = 0,    // the paper broker (also under replay)
  Ibkr = 1,     // an Interactive Brokers account
  Rithmic = 2,  // a Rithmic account
  Group = 3,    // a copy group over member sessions
};

// The order port of one trading destination: one account on one instrument. The panel,
// strategies, hedge, copy groups and replay reach a broker only through it.
//
// Signals are raised on the thread that did the work (the caller's thread for the paper session,
// the session's worker or client threads otherwise); receivers that touch UI state connect with a
// queued connection. Every ...Async operation returns a future: a refusal before anything
// reached the broker fails it with OrderRefusedException (Spanish text shown unchanged), any
// other failure with its own exception. A broker's rejection of an order already sent never
// fails a future: it arrives through OrderRejected.
//
// Every implementation refuses each order action (Place, Cancel, Modify, BreakEven, CloseAll)
// while disarmed before anything else (OrderRefusals), refuses placements outside 1 ..
// MaxQuantity, and never cancels or moves External orders.
class ITradingSession : public QObject {
  Q_OBJECT

 public:
  explicit ITradingSession(QObject* parent = nullptr) : QObject(parent) {}
  ~ITradingSession() override = default;

  // True for paper and replay sessions.
  virtual bool IsSimulated() const = 0;
  virtual SessionKind Kind() const = 0;
  // The account shown and recorded ("SIMULADO", "Replay", the broker's account id, ...).
  virtual std::string Account() const = 0;
  // The instrument the orders go to.
  virtual InstrumentPtr TradeInstrument() const = 0;
  // The largest quantity accepted per order.
  virtual int32_t MaxQuantity() const = 0;
  // Whether order actions are switched on.
  virtual bool Armed() const = 0;
  // The last published snapshot; none until the session publishes its first.
  virtual std::optional<TradingSnapshot> Latest() const = 0;

  // Completes once the session's state has changed.
  virtual QFuture<void> SetArmedAsync(bool armed) = 0;
  // Places one order (price rounded to the tick, ignored for Market); completes with a copy of
  // the placed order carrying its OrderId.
  virtual QFuture<Order> PlaceAsync(Side side, OrderKind kind, double price, int32_t quantity,
                                    bool protective, std::optional<std::string> strategy_key) = 0;
  // Cancels one own working order; an id that is not working is ignored.
  virtual QFuture<void> CancelAsync(int32_t order_id) = 0;
  // Moves one own working order to a new price (rounded to the tick), keeping its id.
  virtual QFuture<void> ModifyAsync(int32_t order_id, double price) = 0;
  // Moves the own protective stops of the position to the entry plus (long) or minus (short)
  // offset_ticks, or places one; bid and ask are the caller's latest quote.
  virtual QFuture<BreakEvenResult> BreakEvenAsync(std::optional<double> bid,
                                                  std::optional<double> ask,
                                                  int32_t offset_ticks) = 0;
  // Cancels every own working order and closes the open position at market.
  virtual QFuture<void> CloseAllAsync() = 0;
  // Ends the session and leaves it disarmed.
  virtual QFuture<void> DisposeAsync() = 0;

 signals:
  // After every change of position or working orders; Latest() already returns the snapshot.
  void SnapshotChanged(const vc::core::TradingSnapshot& snapshot);
  // Once per fill of an own order.
  void ExecutionReported(const vc::core::ExecutionReport& report);
  // A failure of the session's background work.
  void Faulted(const std::exception_ptr& error);
  // A broker's rejection of an own order, already explained in Spanish.
  void OrderRejected(const std::string& text);
};

}  // namespace vc::core
