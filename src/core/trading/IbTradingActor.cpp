#include "core/trading/IbTradingActor.h"

#include "core/util/AppLog.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::core {

namespace {

void PollOpenOrders(IbOrderRouter& router) { router.PollOpenOrders(); }

}  // namespace

IbTradingActor::IbTradingActor(const RouterFactory& factory, bool poll_open_orders, QObject* parent)
    : QObject(parent), polling_(poll_open_orders) {
  router_ = factory([this](const TradingSnapshot& snapshot) { OnSnapshot(snapshot); });
  router_->SetExecutionSink([this](const ExecutionReport& report) {
    RaiseGuarded([&] { emit ExecutionReported(report); });
  });
  ended_future_ = ended_.future();
  ended_.start();
  if (poll_open_orders) queue_.TryWrite(PollOpenOrders);
  thread_ = std::thread([this] { Run(); });
}

IbTradingActor::~IbTradingActor() {
  polling_ = false;
  queue_.Complete();
  if (thread_.joinable()) thread_.join();
}

void IbTradingActor::Post(RouterWork work) { queue_.TryWrite(std::move(work)); }

QFuture<void> IbTradingActor::DisposeAsync() {
  polling_ = false;
  queue_.Complete();
  return WithAsyncContinuations(ended_future_);
}

std::optional<TradingSnapshot> IbTradingActor::Latest() const {
  std::lock_guard lock(latest_mutex_);
  return latest_;
}

void IbTradingActor::Run() {
  AppLog::SetCurrentThreadName(ObjectName);
  Clock::time_point next_poll = Clock::now() + PollPeriod;
  RouterWork work;
  for (;;) {
    std::optional<std::chrono::nanoseconds> until_poll;
    if (polling_) until_poll = std::max(next_poll - Clock::now(), Clock::duration::zero());
    const QueueWait wait = queue_.WaitToRead(until_poll);
    if (wait == QueueWait::Completed) break;
    // A steady stream of callbacks never lets the wait time out: the poll is checked after
    // every item as well.
    while (queue_.TryRead(work)) {
      RunItem(work);
      work = nullptr;
      PostPollWhenDue(next_poll);
    }
    PostPollWhenDue(next_poll);
  }
  // The router is left alone from here: its owner destroys it after the join.
  ended_.finish();
}

void IbTradingActor::RunItem(RouterWork& work) {
  try {
    work(*router_);
  } catch (...) {
    RaiseFaulted(std::current_exception());
  }
}

void IbTradingActor::PostPollWhenDue(Clock::time_point& next_poll) {
  if (!polling_) return;
  const Clock::time_point now = Clock::now();
  if (now < next_poll) return;
  next_poll = now + PollPeriod;
  queue_.TryWrite(PollOpenOrders);
}

void IbTradingActor::OnSnapshot(const TradingSnapshot& snapshot) {
  {
    std::lock_guard lock(latest_mutex_);
    latest_ = snapshot;
  }
  RaiseGuarded([&] { emit SnapshotPublished(snapshot); });
}

template <typename Raise>
void IbTradingActor::RaiseGuarded(Raise raise) {
  try {
    raise();
  } catch (...) {
    RaiseFaulted(std::current_exception());
  }
}

void IbTradingActor::RaiseFaulted(const std::exception_ptr& error) {
  try {
    emit Faulted(error);
  } catch (...) {
    AppLog::Uncaught(UncaughtWhere::OtherThread, std::current_exception());
  }
}

}  // namespace vc::core
