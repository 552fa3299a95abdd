#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/trading/ExecutionReport.h"
#include "core/trading/IbOrderRouter.h"
#include "core/trading/SessionFutures.h"
#include "core/trading/TradingSnapshot.h"
#include "core/util/AsyncContinuations.h"
#include "core/util/Errors.h"
#include "core/util/MpscQueue.h"

namespace vc::core {

// The serial worker of one IBKR trading session: it owns the session's IbOrderRouter and runs
// every command and every gateway callback for it, one at a time and in the order they were
// queued, on one dedicated thread, so the router needs no lock.
//
// Threads: Post and Ask from any thread (the gateway's reader through the fan-out, the UI, the
// session). The signals are raised on the actor thread inside the work item that caused them, so
// a command's snapshot is published before its future completes and a fill is reported before
// the snapshot that holds it; receivers that touch UI state connect queued. A future of Ask
// completes on the actor thread, but continuations attached to it without a context run on the
// pool, never there.
//
// With polling on, the open orders are polled at construction and then every PollPeriod, by the
// actor thread itself posting the poll behind what is already queued.
//
// Lifetime: DisposeAsync stops the polling, closes the queue (what is queued still runs) and
// completes once the thread has ended; after it Post does nothing and Ask fails with
// ObjectDisposedError naming "IbTradingActor". The destructor does the same and waits. Never let
// a work item of the actor destroy it.
class IbTradingActor : public QObject {
  Q_OBJECT

 public:
  using RouterWork = std::function<void(IbOrderRouter&)>;
  // Builds the router around the snapshot callback it must call.
  using RouterFactory =
      std::function<std::unique_ptr<IbOrderRouter>(IbOrderRouter::SnapshotCallback)>;

  static constexpr std::chrono::seconds PollPeriod{2};
  static constexpr const char* ObjectName = "IbTradingActor";

  IbTradingActor(const RouterFactory& factory, bool poll_open_orders, QObject* parent = nullptr);
  ~IbTradingActor() override;
  IbTradingActor(const IbTradingActor&) = delete;
  IbTradingActor& operator=(const IbTradingActor&) = delete;

  // Queues the work without waiting; dropped once the actor is disposed.
  void Post(RouterWork work);

  // Runs the function on the router; the future carries its result or the exception it threw
  // (an OrderRefusedException of a command reaches the caller unchanged).
  template <typename Function>
  auto Ask(Function function) -> QFuture<std::invoke_result_t<Function&, IbOrderRouter&>>;

  QFuture<void> DisposeAsync();

  // The router's last published snapshot; none before the first.
  std::optional<TradingSnapshot> Latest() const;

 signals:
  void SnapshotPublished(const vc::core::TradingSnapshot& snapshot);
  void ExecutionReported(const vc::core::ExecutionReport& report);
  // A work item or a receiver of the signals above threw; the actor goes on.
  void Faulted(const std::exception_ptr& error);

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  void RunItem(RouterWork& work);
  void PostPollWhenDue(Clock::time_point& next_poll);
  void OnSnapshot(const TradingSnapshot& snapshot);
  // Raises a signal; an exception from its receivers is raised as Faulted.
  template <typename Raise>
  void RaiseGuarded(Raise raise);
  void RaiseFaulted(const std::exception_ptr& error);

  MpscQueue<RouterWork> queue_;
  std::unique_ptr<IbOrderRouter> router_;  // touched only on the actor thread once it runs
  std::atomic<bool> polling_;
  mutable std::mutex latest_mutex_;
  std::optional<TradingSnapshot> latest_;
  QPromise<void> ended_;  // finished by the actor thread as it ends
  QFuture<void> ended_future_;
  std::thread thread_;  // last: started once everything above exists
};

template <typename Function>
auto IbTradingActor::Ask(Function function)
    -> QFuture<std::invoke_result_t<Function&, IbOrderRouter&>> {
  using Result = std::invoke_result_t<Function&, IbOrderRouter&>;
  auto promise = std::make_shared<QPromise<Result>>();
  QFuture<Result> future = promise->future();
  promise->start();
  const bool queued =
      queue_.TryWrite([promise, function = std::move(function)](IbOrderRouter& router) mutable {
        try {
          if constexpr (std::is_void_v<Result>) {
            function(router);
          } else {
            promise->addResult(function(router));
          }
        } catch (...) {
          promise->setException(std::current_exception());
        }
        promise->finish();
      });
  if (!queued) {
    return FailedFuture<Result>(std::make_exception_ptr(ObjectDisposedError(ObjectName)));
  }
  return WithAsyncContinuations(std::move(future));
}

}  // namespace vc::core
