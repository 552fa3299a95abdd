// The session's state and bookkeeping: start, rereads of the working orders, notifications,
// position, snapshots, executions and rejections. The order operations are in
// RithmicSessionOperations.cpp.
#include "rithmic/trading/RithmicTradingSession.h"

#include <QMetaMethod>
#include <QThreadPool>
#include <chrono>
#include <utility>

#include "core/trading/SessionFutures.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/protocol/RithmicException.h"
#include "rithmic/trading/FutureSteps.h"
#include "rithmic/trading/RithmicRejection.h"
#include "rithmic/trading/RithmicSessionMessages.h"

namespace vc::rithmic {

namespace {

using core::NumberFormat::General;
namespace Messages = RithmicSessionMessages;

// A steady clock keeps the repeat window of rejections right when the system time is set forward
// or back.
int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The constructor is private, so make_shared can't reach it. The shared_ptr must exist before any
// method that calls shared_from_this, StartAsync among them.
std::shared_ptr<RithmicTradingSession> RithmicTradingSession::Create(RithmicSessionSetup setup) {
  return std::shared_ptr<RithmicTradingSession>(new RithmicTradingSession(std::move(setup)));
}

RithmicTradingSession::RithmicTradingSession(RithmicSessionSetup setup)
    : order_plant_(std::move(setup.OrderPlant)),
      pnl_plant_(std::move(setup.PnlPlant)),
      identity_(std::move(setup.Identity)),
      trading_symbol_(std::move(setup.TradingSymbol)),
      instrument_(std::move(setup.Instrument)),
      max_quantity_(setup.MaxQuantity),
      timing_(setup.Timing.value_or(RithmicSessionTiming{})),
      clock_(SteadyMilliseconds) {
  // Checked on the members because the arguments have been moved from by now. A throw here happens
  // before the subscription, and the destructor, which uses the order plant, does not run for a
  // half-built object.
  if (!order_plant_ || !pnl_plant_ || !identity_ || !instrument_) {
    throw core::InvalidOperationError(
        "La sesión de Rithmic necesita la cuenta conectada y un "
        "instrumento");
  }
  // Raised on the plants' threads and the pool, and let go of by whichever finishes last.
  moveToThread(nullptr);
  // The handler holds a bare pointer, so the subscription does not keep the session alive; the
  // destructor has to remove it before the members go.
  forced_logout_handler_ = order_plant_->ForcedLogoutReceived.Subscribe(
      [this] { ReportRejection(std::string(ForcedLogoutText)); });
}

RithmicTradingSession::~RithmicTradingSession() {
  // Returns once a forced-logout report running on the plant's thread is done with this.
  order_plant_->ForcedLogoutReceived.Unsubscribe(forced_logout_handler_);
}

std::optional<core::TradingSnapshot> RithmicTradingSession::Latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

QFuture<void> RithmicTradingSession::SetArmedAsync(bool armed) {
  armed_ = armed;
  return core::CompletedFuture();
}

QFuture<void> RithmicTradingSession::DisposeAsync() {
  SwitchOff();
  return core::CompletedFuture();
}

// The stop is final, since a stop source can't be reset: a reread turn that starts later ends at
// once in RefreshSoon.
void RithmicTradingSession::SwitchOff() {
  armed_ = false;
  stop_.request_stop();
}

// Loads the position first, then the working orders, both under the caller's token and not the
// session's own. A broker refusal of the position is only logged, while a failed reread of the
// orders fails the start.
QFuture<void> RithmicTradingSession::StartAsync(std::stop_token cancellation) {
  auto self = shared_from_this();
  return FutureSteps::Guarded<void>([&] { return LoadPositionAsync(cancellation); })
      .then([self, cancellation] { return self->RefreshOrdersAsync(cancellation); })
      .unwrap();
}

QFuture<void> RithmicTradingSession::LoadPositionAsync(std::stop_token cancellation) {
  auto self = shared_from_this();
  // The broker sends the positions as PnL updates before its answer; they arrive through
  // OnPnlPlantMessage.
  return pnl_plant_
      ->RequestAsync(Messages::PnlSnapshotRequest(*identity_),
                     Messages::kResponsePnlPositionSnapshot, std::move(cancellation))
      .then([self](QFuture<RithmicMessages> answered) {
        // Waiting on the finished future rethrows its failure. Only a RithmicException is
        // absorbed; other failures skip the publish and reach the caller of StartAsync.
        try {
          answered.waitForFinished();
        } catch (const RithmicException&) {
          core::AppLog::Warning(
              "No se pudo leer la posición de " + self->trading_symbol_ + " en Rithmic",
              std::current_exception());
        }
        // Published after a broker failure too, so Latest() has a value even when the position
        // could not be read.
        self->Publish();
      });
}

// Waits for its turn at the gate, rereads, and opens the gate again. StartAsync and the background
// loop both come through here, which keeps two rereads from sharing collecting_.
QFuture<void> RithmicTradingSession::RefreshOrdersAsync(std::stop_token cancellation) {
  auto self = shared_from_this();
  return refresh_gate_.EnterAsync(cancellation)
      .then([self, cancellation] {
        return FutureSteps::Guarded<void>(
                   [&] { return self->RereadHoldingGateAsync(cancellation); })
            .then([self](QFuture<void> reread) {
              // This step takes the future itself, so it also runs after a failed reread. Leaving
              // comes before the rethrow; otherwise one failure would keep the gate shut for the
              // rereads behind it.
              self->refresh_gate_.Leave();
              reread.waitForFinished();  // passes the reread's failure on
            });
      })
      .unwrap();
}

// Call it only while holding refresh_gate_: it starts a fresh collection, which would discard that
// of a reread still waiting.
QFuture<void> RithmicTradingSession::RereadHoldingGateAsync(std::stop_token cancellation) {
  {
    std::lock_guard lock(mutex_);
    // Collecting starts before the request goes out, because notifications may arrive on the
    // plant's thread before RequestAsync has returned.
    collecting_.emplace();
  }
  QFuture<RithmicMessages> answered;
  try {
    answered = order_plant_->RequestAsync(Messages::ShowOrdersRequest(*identity_),
                                          Messages::kResponseShowOrders, std::move(cancellation));
  } catch (...) {
    // With no request under way no continuation will end the collection, so it is ended here.
    std::lock_guard lock(mutex_);
    collecting_.reset();
    throw;
  }
  auto self = shared_from_this();
  // The broker describes each open order by a notification before its answer.
  return answered.then([self](QFuture<RithmicMessages> done) {
    std::vector<std::shared_ptr<const rti::RithmicOrderNotification>> collected;
    {
      std::lock_guard lock(self->mutex_);
      // Taken out and closed before the failure check below, so that a failed reread does not
      // leave later notifications piling up.
      collected = std::move(*self->collecting_);
      self->collecting_.reset();
    }
    done.waitForFinished();  // a failed reread leaves the book as it was
    std::vector<WorkingOrder> book = WorkingOrder::BookFrom(collected);
    {
      std::lock_guard lock(self->mutex_);
      // The book is replaced whole, not merged: an order the broker did not describe this time
      // disappears from it.
      self->working_orders_ = std::move(book);
    }
    self->Publish();
  });
}

// Merges bursts of requests into few rereads. The first one starts the loop on the pool and
// returns; those that come while it runs only set a flag. Three requests in a row, with the loop
// idle, start it once, and the last two together cost at most one more turn.
void RithmicTradingSession::RequestRefresh() {
  {
    std::lock_guard lock(mutex_);
    if (refresh_running_) {
      refresh_pending_ = true;
      return;
    }
    refresh_running_ = true;
  }
  QThreadPool::globalInstance()->start([self = shared_from_this()] { self->RefreshSoon(); });
}

// One turn of the reread loop: every request made during its wait and reread adds one turn.
void RithmicTradingSession::RefreshSoon() {
  try {
    if (stop_.stop_requested()) {
      EndRefreshLoop();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      // Cleared before the wait and the reread: what was asked for up to here is covered by this
      // turn, and a request from now on sets the flag again.
      refresh_pending_ = false;
    }
    auto self = shared_from_this();
    const std::stop_token token = Token();
    // The delay lets a burst of notifications settle into one reread. Launch::Async moves the
    // reread to a pool thread, and the last step takes the future, so a cancelled wait or a failed
    // reread still reaches AfterLoopReread.
    FutureSteps::WaitAsync(timing_.RefreshDelay, token)
        .then(QtFuture::Launch::Async, [self, token] { return self->RefreshOrdersAsync(token); })
        .unwrap()
        .then([self](QFuture<void> reread) { self->AfterLoopReread(std::move(reread)); });
  } catch (...) {
    // Catches only what is thrown while the turn is being set up; failures of the asynchronous
    // steps go to AfterLoopReread.
    const std::exception_ptr failure = std::current_exception();
    core::AppLog::Error("No se pudo releer el libro de órdenes de " + trading_symbol_, failure);
    EndRefreshLoop();
    RaiseFaulted(failure);
  }
}

// Decides whether the loop goes on. Cancellation ends it quietly, a broker failure is logged and
// treated like a finished turn, and anything else ends it and raises Faulted.
void RithmicTradingSession::AfterLoopReread(QFuture<void> reread) {
  try {
    reread.waitForFinished();
  } catch (const core::OperationCanceledError&) {
    EndRefreshLoop();
    return;
  } catch (const RithmicException&) {
    // The old book stays in place. There is no retry of its own: another turn follows only if a
    // request came in meanwhile.
    core::AppLog::Warning("No se pudieron pedir a Rithmic las órdenes de " + trading_symbol_,
                          std::current_exception());
  } catch (...) {
    // Not a broker failure: the loop ends so that the next request starts a new one, instead of
    // leaving the book frozen behind a loop that no longer runs.
    const std::exception_ptr failure = std::current_exception();
    core::AppLog::Error("No se pudo releer el libro de órdenes de " + trading_symbol_, failure);
    EndRefreshLoop();
    RaiseFaulted(failure);
    return;
  }
  {
    // The check and the clearing share one lock with RequestRefresh. Split apart, a request could
    // mark itself pending on a loop that was just ending, and nobody would serve it.
    std::lock_guard lock(mutex_);
    if (!refresh_pending_) {
      refresh_running_ = false;
      return;
    }
  }
  RefreshSoon();
}

void RithmicTradingSession::EndRefreshLoop() {
  std::lock_guard lock(mutex_);
  refresh_running_ = false;
}

// Order notifications are cast to a shared pointer because a running reread keeps them until its
// answer; exchange notifications are used only during the call. Messages for another symbol or
// account are dropped.
void RithmicTradingSession::OnOrderPlantMessage(const RithmicMessage& message) {
  if (auto order = std::dynamic_pointer_cast<const rti::RithmicOrderNotification>(message)) {
    if (IsOurs(*order)) OnOrderNotification(order);
    return;
  }
  if (const auto* exchange = dynamic_cast<const rti::ExchangeOrderNotification*>(message.get())) {
    if (IsOurs(*exchange)) OnExchangeNotification(*exchange);
  }
}

void RithmicTradingSession::OnOrderNotification(
    const std::shared_ptr<const rti::RithmicOrderNotification>& notification) {
  {
    std::lock_guard lock(mutex_);
    // Outside a reread a notification changes nothing: the next reread tells.
    if (collecting_) collecting_->push_back(notification);
  }
  // Done whether or not a reread is collecting, so a rejection is told even when the notification
  // itself is not kept.
  ReportRejection(RithmicRejection::From(*notification));
}

void RithmicTradingSession::OnExchangeNotification(
    const rti::ExchangeOrderNotification& notification) {
  ReportRejection(RithmicRejection::From(notification));
  if (notification.notify_type() == rti::ExchangeOrderNotification::FILL) {
    NotifyExecution(notification);
  }
  // Asked for after any notification type, not just fills, since the book is never edited from the
  // notification itself.
  RequestRefresh();
}

void RithmicTradingSession::NotifyExecution(const rti::ExchangeOrderNotification& fill) {
  // The execution id is what makes a fill unique: a fill sent twice under the same id is reported
  // once during the life of the session.
  const std::string id = Messages::ExecutionIdOf(fill);
  {
    std::lock_guard lock(mutex_);
    // Remembered also while nobody listens, so a repeat later is not reported either.
    if (!reported_fills_.insert(id).second) return;
  }
  if (!isSignalConnected(QMetaMethod::fromSignal(&core::ITradingSession::ExecutionReported))) {
    return;
  }
  core::ExecutionReport report;
  report.Side = fill.transaction_type() == rti::ExchangeOrderNotification::BUY ? core::Side::Buy
                                                                               : core::Side::Sell;
  report.Quantity = fill.fill_size();
  report.Price = fill.fill_price();
  // A fill without a usable time is stamped with the current UTC time.
  report.Time = Messages::ExecutionTimeOf(fill).value_or(QDateTime::currentDateTimeUtc());
  report.ExecId = id;
  report.StrategyKey = RithmicOrderTags::StrategyOf(fill.user_tag());
  core::AppLog::Info("Ejecución real en Rithmic: " + std::string(core::ToString(report.Side)) +
                     " " + std::to_string(report.Quantity) + " a " + General(report.Price));
  emit ExecutionReported(report);
}

void RithmicTradingSession::OnPnlPlantMessage(const RithmicMessage& message) {
  const auto* update = dynamic_cast<const rti::InstrumentPnLPositionUpdate*>(message.get());
  if (update != nullptr && IsOurs(*update)) OnPositionUpdate(*update);
}

// Copies the old and new quantities under the lock, so the log line and the follow-up speak of the
// same change even if another update arrives right after.
void RithmicTradingSession::OnPositionUpdate(const rti::InstrumentPnLPositionUpdate& update) {
  int32_t old_position = 0;
  int32_t new_position = 0;
  double average = 0;
  {
    std::lock_guard lock(mutex_);
    old_position = position_.Position;
    position_.Position = Messages::SignedPosition(update.net_quantity(), update.fill_buy_qty(),
                                                  update.fill_sell_qty());
    // A flat position has no average, so the price the broker sends with it is replaced by 0.
    position_.AveragePrice = position_.Position != 0 ? update.avg_open_fill_price() : 0;
    day_closed_pnl_ = update.day_closed_pnl();
    new_position = position_.Position;
    average = position_.AveragePrice;
  }
  if (old_position != new_position) {
    core::AppLog::Info("Posición en Rithmic de " + trading_symbol_ + ": " +
                       std::to_string(old_position) + " -> " + std::to_string(new_position) +
                       " (media " + General(average) + ")");
    // Handed to the pool so that the plant's read loop is free to go on delivering messages. It
    // runs only when the quantity changed; an update from 2 to 2 triggers nothing.
    QThreadPool::globalInstance()->start([self = shared_from_this(), old_position, new_position] {
      self->FollowPositionChangeSafely(old_position, new_position);
    });
  }
  // Published even with an unchanged quantity, because the average price or the day's result may
  // have moved.
  Publish();
}

int32_t RithmicTradingSession::CurrentQuantity() const {
  std::lock_guard lock(mutex_);
  return position_.Position;
}

std::vector<RithmicTradingSession::WorkingOrder> RithmicTradingSession::WorkingOrders() const {
  std::lock_guard lock(mutex_);
  return working_orders_;
}

// Needs the re-entrant lock twice over: Publish calls it with the lock held, and ToOrder takes it
// again through OrderIdOf.
core::TradingSnapshot RithmicTradingSession::BuildSnapshot() const {
  std::lock_guard lock(mutex_);
  auto orders = std::make_shared<std::vector<core::Order>>();
  orders->reserve(working_orders_.size());
  for (const WorkingOrder& order : working_orders_) orders->push_back(ToOrder(order));
  core::TradingSnapshot snapshot;
  snapshot.PositionQuantity = position_.Position;
  snapshot.AveragePrice = position_.AveragePrice;
  // The broker's result is money and the snapshot wants points: 150 at a point value of 50 gives 3
  // points.
  snapshot.RealizedPoints = day_closed_pnl_ / instrument_->PointValue;
  snapshot.Orders = std::move(orders);
  return snapshot;
}

// State is read and stored as latest_ under one lock, so no change slips in between. The signal
// goes out after the lock is released, so receivers don't run while holding it.
void RithmicTradingSession::Publish() {
  core::TradingSnapshot snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot = BuildSnapshot();
    latest_ = snapshot;
  }
  emit SnapshotChanged(snapshot);
}

// Hands out small numbers for the broker's text keys: the first key gets 1, the second 2. This
// works because entries are never removed; erasing one would make the size repeat a number already
// in use.
int32_t RithmicTradingSession::OrderIdOf(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto found = order_ids_.find(key);
  if (found != order_ids_.end()) return found->second;
  const auto id = static_cast<int32_t>(order_ids_.size() + 1);
  order_ids_.emplace(key, id);
  return id;
}

core::Order RithmicTradingSession::ToOrder(const WorkingOrder& order) const {
  core::Order view(OrderIdOf(order.BasketId), order.Side, order.Kind, order.Price, order.Quantity,
                   order.IsProtective(), !order.IsOwn());
  view.StrategyKey = RithmicOrderTags::StrategyOf(order.Tag);
  return view;
}

// Looks the number up without creating one, so an order that has not been given an id yet is not
// found. An id whose order has left the book yields nothing, although its number stays in the map.
std::optional<RithmicTradingSession::WorkingOrder> RithmicTradingSession::Find(
    int32_t order_id) const {
  std::lock_guard lock(mutex_);
  for (const WorkingOrder& order : working_orders_) {
    const auto id = order_ids_.find(order.BasketId);
    if (id != order_ids_.end() && id->second == order_id) return order;
  }
  return std::nullopt;
}

// Returns the first match in book order if several orders carry the tag.
std::optional<core::Order> RithmicTradingSession::Find(const std::string& tag) const {
  std::lock_guard lock(mutex_);
  for (const WorkingOrder& order : working_orders_) {
    if (order.Tag == tag) return ToOrder(order);
  }
  return std::nullopt;
}

// Gives copies, so the caller can work through them while a reread replaces the book.
std::vector<RithmicTradingSession::WorkingOrder> RithmicTradingSession::OwnWorkingOrders() const {
  std::lock_guard lock(mutex_);
  std::vector<WorkingOrder> own;
  for (const WorkingOrder& order : working_orders_) {
    if (order.IsOwn()) own.push_back(order);
  }
  return own;
}

void RithmicTradingSession::SetRejectionClock(MonotonicClock clock) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
}

// With a window of 2000 ms, the same text at 0, 1500 and 2100 ms is reported, dropped and reported
// again, since 2100 - 0 is past the window. Only the last text is remembered: A, B, A in quick
// succession gives three reports.
void RithmicTradingSession::ReportRejection(const std::optional<std::string>& text) {
  if (!text) return;
  {
    std::lock_guard lock(mutex_);
    const int64_t now = clock_();
    // The window runs from the last report, not from the last drop.
    if (last_rejection_ == text && now - last_rejection_at_ < kRepeatWindowMs) return;
    // Recorded under the same lock as the check, so two threads bringing the same text at once
    // produce one report.
    last_rejection_ = text;
    last_rejection_at_ = now;
  }
  core::AppLog::Warning(*text);
  emit OrderRejected(*text);
}

void RithmicTradingSession::RaiseFaulted(std::exception_ptr error) {
  // Raised at the end of background work, where a failure of a receiver has nobody to go to.
  try {
    emit Faulted(error);
  } catch (...) {
    core::AppLog::Uncaught("tarea", std::current_exception());
  }
}

}  // namespace vc::rithmic
