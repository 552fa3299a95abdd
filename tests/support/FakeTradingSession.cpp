/*
 * A trading session that sends nothing anywhere: it records orders and cancels, applies the
 * OrderRefusals checks and lets a test decide when the futures finish. Placements, cancels and
 * disposal each have a hold switch and a release call; without holding, a call completes at once.
 * The mutex covers the lists and switches, while the armed flag, the disposed flag and some
 * counters are atomics. Promises are finished and snapshots announced outside the mutex, so a
 * continuation may call the session again.
 */
#include "FakeTradingSession.h"

#include <utility>

#include "core/trading/OrderRefusals.h"
#include "core/trading/SessionFutures.h"

namespace vc::test {

FakeTradingSession::FakeTradingSession(std::string account, core::InstrumentPtr instrument,
                                       int32_t max_quantity, core::SessionKind kind)
    : account_(std::move(account)),
      instrument_(std::move(instrument)),
      max_quantity_(max_quantity),
      kind_(kind) {}

std::optional<core::TradingSnapshot> FakeTradingSession::Latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

// Shared by cancel, modify, break-even and close-all. Placing has its own check, since that also
// looks at the quantity and its maximum.
std::optional<std::string> FakeTradingSession::Refusal() const {
  return core::OrderRefusals::ForAction(Armed(), core::OrderRefusals::RealDisarmed);
}

QFuture<void> FakeTradingSession::SetArmedAsync(bool armed) {
  armed_.store(armed);
  return core::CompletedFuture();
}

QFuture<core::Order> FakeTradingSession::PlaceAsync(core::Side side, core::OrderKind kind,
                                                    double price, int32_t quantity, bool protective,
                                                    std::optional<std::string> strategy_key) {
  // A refused order leaves no trace: it is not counted, takes no id and does not appear in
  // Placed().
  if (auto refusal = core::OrderRefusals::ForPlace(Armed(), core::OrderRefusals::RealDisarmed,
                                                   quantity, max_quantity_)) {
    return core::RefusedFuture<core::Order>(*refusal);
  }
  placements_.fetch_add(1);
  std::lock_guard lock(mutex_);
  // The id is taken and the order stored under one lock, so placed_ stays in id order even with
  // several callers.
  core::Order order(next_order_id_++, side, kind, price, quantity, protective);
  order.StrategyKey = std::move(strategy_key);
  placed_.push_back(order);
  if (!hold_) return core::CompletedFuture(order);
  auto promise = std::make_shared<QPromise<core::Order>>();
  promise->start();
  // The order is already in Placed() while its future is pending.
  held_.emplace_back(promise, order);
  return promise->future();
}

std::vector<core::Order> FakeTradingSession::Placed() const {
  std::lock_guard lock(mutex_);
  return placed_;
}

// Switching holding off only affects later orders; those already held still need ReleasePlacement.
void FakeTradingSession::HoldPlacements(bool hold) {
  std::lock_guard lock(mutex_);
  hold_ = hold;
}

// Finishes the oldest held order, one per call, and does nothing if none is held.
void FakeTradingSession::ReleasePlacement() {
  std::pair<std::shared_ptr<QPromise<core::Order>>, core::Order> next;
  {
    std::lock_guard lock(mutex_);
    if (held_.empty()) return;
    next = std::move(held_.front());
    held_.pop_front();
  }
  next.first->addResult(next.second);
  next.first->finish();
}

QFuture<void> FakeTradingSession::CancelAsync(int32_t order_id) {
  {
    std::lock_guard lock(mutex_);
    // Recorded before any check, so CancelThreads() can be longer than Cancels(): one refused, one
    // failed and one accepted cancel give three threads but a single id.
    cancel_threads_.push_back(std::this_thread::get_id());
  }
  // Runs between the two locked sections. A refusal comes first, then the failure set by the test,
  // and only a cancel that passes both is recorded.
  if (auto refusal = Refusal()) return core::RefusedFuture(*refusal);
  std::lock_guard lock(mutex_);
  if (cancel_failure_) return core::RefusedFuture(*cancel_failure_);
  cancels_.push_back(order_id);
  if (!hold_cancels_) return core::CompletedFuture();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  held_cancels_.push_back(promise);
  return promise->future();
}

void FakeTradingSession::HoldCancels(bool hold) {
  std::lock_guard lock(mutex_);
  hold_cancels_ = hold;
}

// Each later cancel fails with this text until nullopt is set. Cancels already held are not
// touched.
void FakeTradingSession::FailCancels(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  cancel_failure_ = std::move(text);
}

void FakeTradingSession::ReleaseCancel() {
  std::shared_ptr<QPromise<void>> next;
  {
    std::lock_guard lock(mutex_);
    if (held_cancels_.empty()) return;
    next = std::move(held_cancels_.front());
    held_cancels_.pop_front();
  }
  next->finish();
}

std::vector<int32_t> FakeTradingSession::Cancels() const {
  std::lock_guard lock(mutex_);
  return cancels_;
}

std::vector<std::thread::id> FakeTradingSession::CancelThreads() const {
  std::lock_guard lock(mutex_);
  return cancel_threads_;
}

// Ignores the order id and price and records nothing, so a test can see only whether the change
// was refused.
QFuture<void> FakeTradingSession::ModifyAsync(int32_t, double) {
  if (auto refusal = Refusal()) return core::RefusedFuture(*refusal);
  return core::CompletedFuture();
}

// Unless refused, the answer is NoPosition whatever the arguments.
QFuture<core::BreakEvenResult> FakeTradingSession::BreakEvenAsync(std::optional<double>,
                                                                  std::optional<double>, int32_t) {
  if (auto refusal = Refusal()) return core::RefusedFuture<core::BreakEvenResult>(*refusal);
  return core::CompletedFuture(core::BreakEvenResult::NoPosition);
}

QFuture<void> FakeTradingSession::CloseAllAsync() {
  if (auto refusal = Refusal()) return core::RefusedFuture(*refusal);
  // Counts only the calls that were not refused.
  close_alls_.fetch_add(1);
  return core::CompletedFuture();
}

QFuture<void> FakeTradingSession::DisposeAsync() {
  // Both flags change before the future is made, so a session whose disposal is held back is
  // already disarmed and marked as disposed.
  armed_.store(false);
  disposed_.store(true);
  std::lock_guard lock(mutex_);
  if (!hold_dispose_) return core::CompletedFuture();
  held_dispose_ = std::make_shared<QPromise<void>>();
  held_dispose_->start();
  return held_dispose_->future();
}

void FakeTradingSession::HoldDispose(bool hold) {
  std::lock_guard lock(mutex_);
  hold_dispose_ = hold;
}

void FakeTradingSession::ReleaseDispose() {
  std::shared_ptr<QPromise<void>> held;
  {
    std::lock_guard lock(mutex_);
    // Moving the pointer out leaves held_dispose_ null, so a second release, or one with nothing
    // held, does nothing.
    held = std::move(held_dispose_);
  }
  if (held) held->finish();
}

void FakeTradingSession::Publish(core::TradingSnapshot snapshot) {
  {
    std::lock_guard lock(mutex_);
    // Stored before the signal, so a slot that calls Latest() does not get an older snapshot than
    // the one it was sent.
    latest_ = snapshot;
  }
  emit SnapshotChanged(snapshot);
}

}  // namespace vc::test
