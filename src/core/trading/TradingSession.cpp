/*
 * Runs one account's trading on one contract by handing each operation to an actor, which calls
 * the order router in turn. The public methods queue work with Ask and return a future, so
 * arguments are captured by value and failures belong to the future. Router snapshots, executions
 * and faults come back as signals passed straight through on the actor thread. Closing disarms the
 * router first, then takes the actor out of the shared fan-out and ends it.
 */
#include "core/trading/TradingSession.h"

#include <limits>
#include <utility>

#include "core/util/Errors.h"

namespace vc::core {
namespace {

// Checked while the members are being initialised, so a null instrument stops construction before
// there is an actor to shut down.
InstrumentPtr Required(InstrumentPtr instrument) {
  if (!instrument) throw ArgumentError("La sesión de IBKR necesita un instrumento");
  return instrument;
}

int32_t ContractId(int64_t con_id) {
  // The id arrives in 64 bits but the router takes 32. Zero, negative and larger values are
  // refused here, because the cast below would otherwise turn a large id into a different
  // contract.
  if (con_id <= 0 || con_id > std::numeric_limits<int32_t>::max()) {
    throw ArgumentOutOfRangeError("Contrato de IBKR no válido: " + std::to_string(con_id));
  }
  return static_cast<int32_t>(con_id);
}

}  // namespace

TradingSession::TradingSession(std::shared_ptr<IIbGateway> gateway,
                               std::shared_ptr<IbOrderFanOut> fan_out, std::string account,
                               int32_t client_id, int64_t con_id, InstrumentPtr trade_instrument,
                               int32_t max_quantity, QObject* parent)
    : ITradingSession(parent),
      gateway_(std::move(gateway)),
      fan_out_(std::move(fan_out)),
      account_(std::move(account)),
      instrument_(Required(std::move(trade_instrument))),
      max_quantity_(max_quantity) {
  // The members are tested because the parameters have already been moved from. This must come
  // before the actor is made, as BuildRouter dereferences the gateway.
  if (!gateway_ || !fan_out_) throw ArgumentError("La sesión de IBKR necesita su Gateway");
  const int32_t contract = ContractId(con_id);
  actor_ = std::make_shared<IbTradingActor>(
      [this, client_id, contract](IbOrderRouter::SnapshotCallback on_snapshot) {
        // The factory reads the account, instrument and quantity limit from the session, so those
        // members have to be set before the actor is created.
        return BuildRouter(std::move(on_snapshot), client_id, contract);
      },
      true);
  // Signal to signal, directly: the session's signals are raised on the actor thread.
  connect(actor_.get(), &IbTradingActor::SnapshotPublished, this, &ITradingSession::SnapshotChanged,
          Qt::DirectConnection);
  connect(actor_.get(), &IbTradingActor::ExecutionReported, this,
          &ITradingSession::ExecutionReported, Qt::DirectConnection);
  connect(actor_.get(), &IbTradingActor::Faulted, this, &ITradingSession::Faulted,
          Qt::DirectConnection);
  // Added last, once the signals are connected, so that nothing the fan-out delivers can be raised
  // before the session passes it on.
  fan_out_->Add(actor_);
}

TradingSession::~TradingSession() {
  // Work still queued on the actor reaches this object: the actor thread must end first.
  fan_out_->Remove(actor_.get());
  // This blocks the thread that destroys the session until the actor has finished. The factory,
  // the rejection handler and the arming work all capture this object, so returning earlier would
  // leave them with a dangling pointer.
  actor_->DisposeAsync().waitForFinished();
}

std::unique_ptr<IbOrderRouter> TradingSession::BuildRouter(
    IbOrderRouter::SnapshotCallback on_snapshot, int32_t client_id, int32_t con_id) {
  auto router = std::make_unique<IbOrderRouter>(*gateway_,
                                                IbRouterSetup{.Account = account_,
                                                              .ClientId = client_id,
                                                              .ConId = con_id,
                                                              .PointValue = instrument_->PointValue,
                                                              .TickSize = instrument_->TickSize,
                                                              .MaxQuantity = max_quantity_,
                                                              .Position = 0,
                                                              .AverageCost = 0,
                                                              .Symbol = instrument_->Symbol,
                                                              .Exchange = instrument_->Exchange},
                                                std::move(on_snapshot));
  // The handler emits on whichever thread the router calls it from, so receivers of OrderRejected
  // must not assume the thread that owns the session.
  router->SetOrderRejected([this](const std::string& text) { emit OrderRejected(text); });
  return router;
}

QFuture<void> TradingSession::SetArmedAsync(bool armed) {
  return actor_->Ask([this, armed](IbOrderRouter& router) {
    // The test runs inside the queued work, not when the method is called, so a request to arm
    // that was queued before closing but runs after it is still refused. Disarming stays possible
    // at any time.
    if (armed && closing_.load()) throw ObjectDisposedError(IbTradingActor::ObjectName);
    router.SetArmed(armed);
    // Stored after the router has accepted the change; if SetArmed throws, the flag keeps its
    // earlier value.
    armed_.store(armed);
  });
}

QFuture<Order> TradingSession::PlaceAsync(Side side, OrderKind kind, double price, int32_t quantity,
                                          bool protective,
                                          std::optional<std::string> strategy_key) {
  // The strategy key is moved into the work because the call returns before the order is placed,
  // when the parameter is gone.
  return actor_->Ask([side, kind, price, quantity, protective,
                      strategy_key = std::move(strategy_key)](IbOrderRouter& router) {
    return router.Place(side, kind, price, quantity, protective, strategy_key);
  });
}

QFuture<void> TradingSession::CancelAsync(int32_t order_id) {
  return actor_->Ask([order_id](IbOrderRouter& router) { router.Cancel(order_id); });
}

QFuture<void> TradingSession::ModifyAsync(int32_t order_id, double price) {
  return actor_->Ask([order_id, price](IbOrderRouter& router) { router.Modify(order_id, price); });
}

QFuture<BreakEvenResult> TradingSession::BreakEvenAsync(std::optional<double> bid,
                                                        std::optional<double> ask,
                                                        int32_t offset_ticks) {
  return actor_->Ask([bid, ask, offset_ticks](IbOrderRouter& router) {
    return router.BreakEven(bid, ask, offset_ticks);
  });
}

QFuture<void> TradingSession::CloseAllAsync() {
  return actor_->Ask([](IbOrderRouter& router) { router.CloseAll(); });
}

QFuture<void> TradingSession::DisposeAsync() {
  std::lock_guard lock(disposal_mutex_);
  // Later calls get the future of the first, and the mutex keeps two threads from both starting
  // the shutdown.
  if (disposal_) return *disposal_;
  // Set before the disarming work is queued, so that no arming request can take effect after it.
  closing_.store(true);
  QFuture<void> disarmed = actor_->Ask([this](IbOrderRouter& router) {
    router.SetArmed(false);
    armed_.store(false);
  });
  // The rest holds no reference to the session, which its owner may destroy meanwhile.
  disposal_ = disarmed
                  .then([actor = actor_, fan_out = fan_out_](QFuture<void>) {
                    fan_out->Remove(actor.get());
                    return actor->DisposeAsync();
                  })
                  .unwrap();
  return *disposal_;
}

}  // namespace vc::core
