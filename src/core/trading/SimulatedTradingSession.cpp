/*
 * Runs a trading session against an in-memory broker instead of a real one. Orders are checked for
 * refusal first, then change the broker under the gate, and the new state is published as a
 * snapshot before the gate is released. Quotes drive the fills: each batch becomes execution
 * reports built under the gate and emitted after it. Methods ending in Locked expect the caller to
 * hold the gate. Failures come back inside the returned future rather than being thrown.
 */
#include "core/trading/SimulatedTradingSession.h"

#include <memory>
#include <utility>

#include "core/trading/OrderRefusals.h"
#include "core/trading/SessionFutures.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

// Called while the members are being initialised, so a missing instrument makes the constructor
// throw before a broker exists.
double TickSizeOf(const InstrumentPtr& instrument) {
  if (!instrument) throw InvalidOperationError("La sesión simulada necesita un instrumento");
  return instrument->TickSize;
}

}  // namespace

// The tick size is read from instrument_, not from the parameter, which has been moved from by
// then; instrument_ must therefore stay declared before broker_.
SimulatedTradingSession::SimulatedTradingSession(InstrumentPtr trade_instrument,
                                                 int32_t max_quantity, std::string account,
                                                 QObject* parent)
    : ITradingSession(parent),
      instrument_(std::move(trade_instrument)),
      max_quantity_(max_quantity),
      account_(std::move(account)),
      broker_(TickSizeOf(instrument_)),
      clock_([] { return QDateTime::currentDateTimeUtc(); }) {}

std::optional<TradingSnapshot> SimulatedTradingSession::Latest() const {
  std::lock_guard lock(gate_);
  return latest_;
}

QFuture<void> SimulatedTradingSession::SetArmedAsync(bool armed) {
  armed_.store(armed);
  return CompletedFuture();
}

QFuture<Order> SimulatedTradingSession::PlaceAsync(Side side, OrderKind kind, double price,
                                                   int32_t quantity, bool protective,
                                                   std::optional<std::string> strategy_key) {
  // The refusal check uses only the atomic armed flag and a constant, so it needs no gate.
  if (auto refusal =
          OrderRefusals::ForPlace(Armed(), OrderRefusals::PaperDisarmed, quantity, max_quantity_)) {
    return RefusedFuture<Order>(*refusal);
  }
  try {
    std::lock_guard lock(gate_);
    Order& order = broker_.PlaceOrder(side, kind, price, quantity);
    // PlaceOrder returns a reference to the broker's own order; these marks are set before
    // publishing so that the snapshot carries them.
    order.IsProtective = protective;
    order.StrategyKey = std::move(strategy_key);
    // The caller gets its own copy: the broker goes on changing the live order.
    Order placed = order;
    PublishLocked();
    return CompletedFuture(std::move(placed));
  } catch (...) {
    return FailedFuture<Order>(std::current_exception());
  }
}

QFuture<void> SimulatedTradingSession::CancelAsync(int32_t order_id) {
  if (auto refusal = OrderRefusals::ForAction(Armed(), OrderRefusals::PaperDisarmed)) {
    return RefusedFuture(*refusal);
  }
  try {
    std::lock_guard lock(gate_);
    // An order the broker didn't cancel changes nothing, so no snapshot goes out, yet the future
    // still succeeds.
    if (broker_.CancelOrder(order_id)) PublishLocked();
    return CompletedFuture();
  } catch (...) {
    return FailedFuture(std::current_exception());
  }
}

QFuture<void> SimulatedTradingSession::ModifyAsync(int32_t order_id, double price) {
  if (auto refusal = OrderRefusals::ForAction(Armed(), OrderRefusals::PaperDisarmed)) {
    return RefusedFuture(*refusal);
  }
  try {
    std::lock_guard lock(gate_);
    if (broker_.ModifyOrder(order_id, price)) PublishLocked();
    return CompletedFuture();
  } catch (...) {
    return FailedFuture(std::current_exception());
  }
}

QFuture<BreakEvenResult> SimulatedTradingSession::BreakEvenAsync(std::optional<double> bid,
                                                                 std::optional<double> ask,
                                                                 int32_t offset_ticks) {
  if (auto refusal = OrderRefusals::ForAction(Armed(), OrderRefusals::PaperDisarmed)) {
    return RefusedFuture<BreakEvenResult>(*refusal);
  }
  try {
    std::lock_guard lock(gate_);
    // Uses the caller's quote, unlike close-all, which uses the stored one.
    const BreakEvenResult result = broker_.BreakEven(bid, ask, offset_ticks);
    if (result == BreakEvenResult::Applied) PublishLocked();
    return CompletedFuture(result);
  } catch (...) {
    return FailedFuture<BreakEvenResult>(std::current_exception());
  }
}

QFuture<void> SimulatedTradingSession::CloseAllAsync() {
  if (auto refusal = OrderRefusals::ForAction(Armed(), OrderRefusals::PaperDisarmed)) {
    return RefusedFuture(*refusal);
  }
  try {
    std::vector<ExecutionReport> reports;
    {
      std::lock_guard lock(gate_);
      // No value means there was no quote to close against and becomes a refusal; an empty list of
      // fills still publishes and succeeds.
      const std::optional<std::vector<Fill>> fills =
          broker_.CloseAll(last_quote_.Bid, last_quote_.Ask);
      if (!fills) return RefusedFuture(std::string(OrderRefusals::NoQuoteToClose));
      reports = ReportsLocked(*fills);
      PublishLocked();
    }
    // Outside the inner block, so receivers run without this call holding the gate.
    Report(reports);
    return CompletedFuture();
  } catch (...) {
    return FailedFuture(std::current_exception());
  }
}

QFuture<void> SimulatedTradingSession::DisposeAsync() {
  // Disposing only disarms: later orders are refused, while quotes still reach the broker.
  armed_.store(false);
  return CompletedFuture();
}

void SimulatedTradingSession::OnQuote(std::optional<double> bid, std::optional<double> ask) {
  TakeQuote(bid, ask, false);
}

void SimulatedTradingSession::FeedQuote(std::optional<double> bid, std::optional<double> ask) {
  TakeQuote(bid, ask, true);
}

void SimulatedTradingSession::TakeQuote(std::optional<double> bid, std::optional<double> ask,
                                        bool as_last_quote) {
  std::vector<ExecutionReport> reports;
  {
    std::lock_guard lock(gate_);
    // Stored under the same lock that feeds the broker, and before the early return, so a quote
    // without fills is remembered too.
    if (as_last_quote) last_quote_ = {bid, ask};
    const std::vector<Fill> fills = broker_.OnQuote(bid, ask);
    if (fills.empty()) return;
    reports = ReportsLocked(fills);
    PublishLocked();
  }
  Report(reports);
}

void SimulatedTradingSession::SetClock(Clock clock) {
  std::lock_guard lock(gate_);
  clock_ = std::move(clock);
}

SimulatedTradingSession::Quote SimulatedTradingSession::LastQuote() const {
  std::lock_guard lock(gate_);
  return last_quote_;
}

void SimulatedTradingSession::SetLastQuote(std::optional<double> bid, std::optional<double> ask) {
  std::lock_guard lock(gate_);
  last_quote_ = {bid, ask};
}

void SimulatedTradingSession::PublishLocked() {
  // Each snapshot gets its own copy of the orders, so later broker changes don't alter snapshots
  // already handed out.
  auto orders = std::make_shared<std::vector<Order>>(broker_.Orders());
  for (Order& order : *orders) order.External = false;
  const TradingSnapshot snapshot{broker_.Position(), broker_.AveragePrice(),
                                 broker_.RealizedPoints(), std::move(orders)};
  // Stored before the signal, so a receiver that calls Latest() from its handler sees this
  // snapshot.
  latest_ = snapshot;
  emit SnapshotChanged(snapshot);
}

std::vector<ExecutionReport> SimulatedTradingSession::ReportsLocked(
    const std::vector<Fill>& fills) {
  std::vector<ExecutionReport> reports;
  reports.reserve(fills.size());
  for (const Fill& fill : fills) {
    // The counter is raised before use and never reset: two fills, then one, give SIM-1, SIM-2 and
    // SIM-3.
    reports.push_back({fill.Order.Side, fill.Order.Quantity, fill.Price, clock_(),
                       "SIM-" + std::to_string(++execution_sequence_), fill.Order.StrategyKey});
  }
  return reports;
}

void SimulatedTradingSession::Report(const std::vector<ExecutionReport>& reports) {
  for (const ExecutionReport& report : reports) emit ExecutionReported(report);
}

}  // namespace vc::core
