#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPromise>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/util/Errors.h"
#include "core/util/TimerThread.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::ibkr {

// One request awaited on a gateway: the handlers its caller attached to the gateway's signals,
// an optional time-out, and one ending. The first ending wins; it removes every handler and the
// time-out before the future finishes, so a late answer reaches nobody. The future finishes on
// a pool thread: never on the "TWS reader" thread, whose callbacks would otherwise wait for
// whatever continues it, and never inside the handler that ended the wait.
//
// Handlers hold the wait (a shared pointer), never the gateway.
template <typename T>
class TwsRequestWait : public std::enable_shared_from_this<TwsRequestWait<T>> {
 public:
  static std::shared_ptr<TwsRequestWait> Start() {
    std::shared_ptr<TwsRequestWait> wait(new TwsRequestWait());
    wait->promise_.start();
    return wait;
  }

  TwsRequestWait(const TwsRequestWait&) = delete;
  TwsRequestWait& operator=(const TwsRequestWait&) = delete;

  QFuture<T> Future() { return promise_.future(); }

  // A handler the ending removes; removed at once when the wait has already ended.
  void Attach(QMetaObject::Connection connection) {
    {
      std::lock_guard lock(mutex_);
      if (!ended_) {
        connections_.push_back(std::move(connection));
        return;
      }
    }
    QObject::disconnect(connection);
  }

  // Fails with core::TimeoutError(message) once the delay has passed, unless the wait ended
  // before. The error is made when the time runs out.
  void TimeOutAfter(std::chrono::nanoseconds delay, std::string message) {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    timer_ = core::TimerThread::Shared().After(
        delay, [self = this->shared_from_this(), message = std::move(message)] {
          self->Fail(std::make_exception_ptr(core::TimeoutError(message)));
        });
  }

  // False when the wait had already ended.
  bool Succeed(T value) { return End(std::move(value), nullptr); }
  bool Fail(std::exception_ptr failure) { return End(std::nullopt, std::move(failure)); }

 private:
  TwsRequestWait() = default;

  bool End(std::optional<T> value, std::exception_ptr failure) {
    std::vector<QMetaObject::Connection> connections;
    core::TimerThread::Id timer = 0;
    {
      std::lock_guard lock(mutex_);
      if (ended_) return false;
      ended_ = true;
      value_ = std::move(value);
      failure_ = std::move(failure);
      connections.swap(connections_);
      timer = std::exchange(timer_, 0);
    }
    for (const QMetaObject::Connection& connection : connections) QObject::disconnect(connection);
    // A time-out already running finds the wait ended.
    if (timer != 0) core::TimerThread::Shared().Cancel(timer);
    core::RunDetached([self = this->shared_from_this()] { self->Complete(); });
    return true;
  }

  void Complete() {
    std::optional<T> value;
    std::exception_ptr failure;
    {
      std::lock_guard lock(mutex_);
      // Moved out: the promise alone keeps the outcome, and whoever drops the wait last holds
      // nothing of it.
      value = std::move(value_);
      failure = std::move(failure_);
    }
    if (failure) {
      promise_.setException(failure);
    } else {
      promise_.addResult(std::move(*value));
    }
    promise_.finish();
  }

  QPromise<T> promise_;
  std::mutex mutex_;
  bool ended_ = false;
  std::vector<QMetaObject::Connection> connections_;
  core::TimerThread::Id timer_ = 0;
  std::optional<T> value_;  // the outcome, from the ending to the completion
  std::exception_ptr failure_;
};

}  // namespace vc::ibkr
