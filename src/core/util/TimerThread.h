#pragma once

#include <QFuture>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace vc::core {

// One thread that runs single-shot actions when their time comes: waits that must neither hold
// a pool thread nor need an event loop. Actions run one at a time on that thread, so each must
// be short; an exception one throws is logged as uncaught and goes no further.
class TimerThread {
 public:
  using Clock = std::chrono::steady_clock;
  using Id = uint64_t;

  // The process-wide timer thread, started on first use and stopped as the application object
  // goes: its actions hand work to Qt's thread pool, which does not outlive the application.
  static TimerThread& Shared();

  TimerThread();
  // Drops the actions still waiting and ends the thread.
  ~TimerThread();
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;

  // Ends the thread, waiting for a running action, and drops the actions still waiting; actions
  // given later are dropped at once. Never call it from an action.
  void Stop();

  // Runs the action once the delay has passed; the id serves Cancel.
  Id After(std::chrono::nanoseconds delay, std::function<void()> action);
  // Drops an action that has not started: false when it ran, is running or is unknown. Never
  // waits, so an action that may still run must not depend on its caller being alive.
  bool Cancel(Id id);

 private:
  using Key = std::pair<Clock::time_point, Id>;

  void Run(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::map<Key, std::function<void()>> due_;
  std::map<Id, Clock::time_point> times_;
  Id next_id_ = 0;
  bool stopped_ = false;
  std::jthread thread_;  // last: stopped and joined before the actions it runs are destroyed
};

// A future that finishes once the delay has passed, or is cancelled as soon as the cancellation
// is requested. It finishes on the shared timer thread or on the thread that requested the
// cancellation; continuations attached without a context run there.
QFuture<void> DelayAsync(std::chrono::nanoseconds delay, std::stop_token cancellation);

}  // namespace vc::core
