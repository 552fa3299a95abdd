/*
 * Links the hedge to the trading session: it reports whether an order can go out, sends a plan as
 * a limit order, and finds and cancels the hedge's own working orders. The session is asked for
 * anew on each call and not stored in the route, so a reconnected session is picked up by itself.
 * Sending does not consult State; the caller reads that first. Cancelling runs in a separate
 * object that lives until its last order is done.
 */
#include "core/strategies/HedgeRoute.h"

#include <QPointer>
#include <QPromise>
#include <memory>

#include "core/marketdata/PriceMath.h"
#include "core/strategies/HedgeSettings.h"
#include "core/trading/SessionFutures.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// Cancels a list of orders in turn, each once the previous cancel completed. A broker completes
// a cancel on a thread of its own, but the next one goes out from the context's thread (the UI
// thread), where the session is also destroyed: only there is the session looked at. Dropped
// unfinished with its context, which cancels the future.
class SequentialCancel : public std::enable_shared_from_this<SequentialCancel> {
 public:
  // The promise is started here so that the first call of Next can already finish it, as happens
  // with an empty id list.
  SequentialCancel(QObject* context, ITradingSession* session, std::vector<int32_t> ids)
      : context_(context), session_(session), ids_(std::move(ids)) {
    promise_.start();
  }

  QFuture<int32_t> Future() { return promise_.future(); }

  // On the context's thread.
  void Next() {
    // The result is the number of ids the run was given; with none it completes at once with 0.
    if (next_ == ids_.size()) {
      promise_.addResult(static_cast<int32_t>(ids_.size()));
      promise_.finish();
      return;
    }
    // QPointer becomes null when the session is destroyed, which can happen between two cancels.
    // The run then fails instead of calling into a dead object.
    if (!session_) {
      Fail(std::make_exception_ptr(OrderRefusedException("la sesión de operativa se cerró")));
      return;
    }
    // The index moves on before the cancel goes out, so the continuation takes the following id:
    // with ids 7 and 9 the run cancels 7, then 9, then reports 2.
    const int32_t id = ids_[next_++];
    // The continuation holds this reference, which keeps the run alive once CancelWorkingAsync has
    // returned and dropped its own.
    std::shared_ptr<SequentialCancel> self = shared_from_this();
    ContinueOn(context_, session_->CancelAsync(id), [self](QFuture<void> done) {
      try {
        // The future is already finished here, so this does not block; it is called because it
        // rethrows the exception of a failed cancel. A failure ends the run, and the remaining ids
        // are not cancelled.
        done.waitForFinished();
      } catch (...) {
        self->Fail(std::current_exception());
        return;
      }
      self->Next();
    });
  }

 private:
  void Fail(std::exception_ptr error) {
    promise_.setException(std::move(error));
    promise_.finish();
  }

  QObject* const context_;             // outlives every continuation of the run
  QPointer<ITradingSession> session_;  // the session the run started with
  std::vector<int32_t> ids_;
  size_t next_ = 0;
  QPromise<int32_t> promise_;
};

}  // namespace

// Bid and ask may be missing, so they are compared as optionals; the tick size goes through
// SameDouble like other doubles.
bool HedgeRouteState::operator==(const HedgeRouteState& other) const {
  return CanSend == other.CanSend && Problem == other.Problem && Account == other.Account &&
         IsSimulated == other.IsSimulated && SameOptionalDouble(Bid, other.Bid) &&
         SameOptionalDouble(Ask, other.Ask) && SameDouble(TickSize, other.TickSize) &&
         MaxQuantity == other.MaxQuantity && NetPosition == other.NetPosition;
}

std::string ToString(const HedgeRouteState& state) {
  return RecordText("HedgeRouteState")
      .Field("CanSend", state.CanSend)
      .Field("Problem", state.Problem)
      .Field("Account", state.Account)
      .Field("IsSimulated", state.IsSimulated)
      .Field("Bid", state.Bid)
      .Field("Ask", state.Ask)
      .Field("TickSize", state.TickSize)
      .Field("MaxQuantity", state.MaxQuantity)
      .Field("NetPosition", state.NetPosition)
      .Str();
}

HedgeRoute::HedgeRoute(std::function<ITradingSession*()> session,
                       std::function<ChartSnapshotPtr()> latest_snapshot)
    : session_(std::move(session)), latest_snapshot_(std::move(latest_snapshot)) {}

// With no session to ask, the numbers are neutral fillers. A maximum quantity of 0 also makes
// HedgeOrders refuse an order of one contract or more.
HedgeRouteState HedgeRoute::Blocked(std::string problem) {
  return HedgeRouteState{.CanSend = false,
                         .Problem = std::move(problem),
                         .Account = "",
                         .IsSimulated = false,
                         .Bid = std::nullopt,
                         .Ask = std::nullopt,
                         .TickSize = 0.25,
                         .MaxQuantity = 0,
                         .NetPosition = 0};
}

// Reports the first obstacle found, in the order session, kind of session, symbol, arming. A
// missing quote is not one of them: Bid and Ask stay empty, CanSend may still be true, and
// HedgeOrders refuses for lack of a quote.
HedgeRouteState HedgeRoute::State() const {
  ITradingSession* session = session_();
  if (!session) {
    return Blocked("no hay sesión de operativa: conecta con IBKR en el panel de operativa (T)");
  }
  const std::optional<TradingSnapshot> latest = session->Latest();
  const InstrumentPtr instrument = session->TradeInstrument();
  // Without an instrument the symbol is empty and so fails the symbol test below.
  const std::string symbol = instrument ? instrument->Symbol : std::string();
  std::optional<std::string> problem;
  const SessionKind kind = session->Kind();
  if (kind != SessionKind::Ibkr && kind != SessionKind::Paper) {
    problem =
        "la cobertura real solo envía a una cuenta de IBKR (o al simulador), no a grupos de copia "
        "ni a prop firms";
  } else if (symbol != HedgedSymbol) {
    problem = "el destino opera " + symbol + ", no MES";
  } else if (!session->Armed()) {
    problem = "el envío de órdenes está desactivado: actívalo en el panel de operativa (T)";
  }
  // The snapshot source may be an empty function, and calling that would throw. The session source
  // has no such test, so it must always be set.
  const ChartSnapshotPtr chart = latest_snapshot_ ? latest_snapshot_() : nullptr;
  return HedgeRouteState{.CanSend = !problem,
                         .Problem = problem,
                         .Account = session->Account(),
                         .IsSimulated = session->IsSimulated(),
                         .Bid = chart ? chart->Bid : std::nullopt,
                         .Ask = chart ? chart->Ask : std::nullopt,
                         .TickSize = instrument ? instrument->TickSize : 0.25,
                         .MaxQuantity = session->MaxQuantity(),
                         .NetPosition = latest ? latest->PositionQuantity : 0};
}

std::vector<Order> HedgeRoute::WorkingOrders() const {
  std::vector<Order> orders;
  ITradingSession* session = session_();
  if (!session) return orders;
  const std::optional<TradingSnapshot> latest = session->Latest();
  if (!latest || !latest->Orders) return orders;
  for (const Order& order : *latest->Orders) {
    // Leaves alone orders of other strategies and those marked External, so a cancel run touches
    // just the hedge's own.
    if (order.StrategyKey == HedgeStrategyKey && !order.External) orders.push_back(order);
  }
  return orders;
}

QFuture<Order> HedgeRoute::SendAsync(const HedgeOrderPlan& plan) const {
  ITradingSession* session = session_();
  if (!session) return RefusedFuture<Order>("no hay sesión de operativa");
  try {
    const InstrumentPtr instrument = session->TradeInstrument();
    if (!instrument) throw InvalidOperationError("la sesión de operativa no tiene instrumento");
    // The plan's limit is bid or ask plus slippage and may lie off the grid, so it is snapped with
    // the tick size of the instrument being traded.
    const double price = PriceMath::SnapToTick(plan.LimitPrice, instrument->TickSize);
    return session->PlaceAsync(plan.Side, OrderKind::Limit, price, plan.Contracts, false,
                               std::string(HedgeStrategyKey));
  } catch (...) {
    // Anything thrown before a future exists is turned into a failed future, so the caller handles
    // errors in one place.
    return FailedFuture<Order>(std::current_exception());
  }
}

QFuture<int32_t> HedgeRoute::CancelWorkingAsync(QObject* context) const {
  ITradingSession* session = session_();
  if (!session) return CompletedFuture<int32_t>(0);
  std::vector<int32_t> ids;
  // The ids are collected before the first cancel, so an order placed while the run is under way
  // is not cancelled by it.
  for (const Order& order : WorkingOrders()) ids.push_back(order.OrderId);
  auto run = std::make_shared<SequentialCancel>(context, session, std::move(ids));
  QFuture<int32_t> future = run->Future();
  // The first cancel goes out directly from this call, so it must be made on the context's thread.
  run->Next();
  return future;
}

}  // namespace vc::core
