#include "core/util/TimerThread.h"

#include <QCoreApplication>
#include <QPromise>
#include <atomic>
#include <memory>
#include <optional>

#include "core/util/AppLog.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::core {

namespace {

void StopShared() { TimerThread::Shared().Stop(); }

}  // namespace

TimerThread& TimerThread::Shared() {
  static TimerThread shared;
  // Post routines run first thing in the application's destructor, while the pool still lives.
  [[maybe_unused]] static const bool stopped_with_the_application = [] {
    qAddPostRoutine(StopShared);
    return true;
  }();
  return shared;
}

TimerThread::TimerThread() : thread_([this](std::stop_token stop) { Run(std::move(stop)); }) {}

TimerThread::~TimerThread() { Stop(); }

void TimerThread::Stop() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

TimerThread::Id TimerThread::After(std::chrono::nanoseconds delay, std::function<void()> action) {
  const Clock::time_point when = Clock::now() + delay;
  Id id = 0;
  {
    std::lock_guard lock(mutex_);
    if (!stopped_) {
      id = ++next_id_;
      due_.emplace(Key{when, id}, std::move(action));
      times_.emplace(id, when);
    }
  }
  // A stopped timer drops the action as it returns, outside the lock.
  if (id == 0) return 0;
  changed_.notify_one();
  return id;
}

bool TimerThread::Cancel(Id id) {
  std::function<void()> dropped;  // destroyed outside the lock: it may own what waits on it
  {
    std::lock_guard lock(mutex_);
    auto time = times_.find(id);
    if (time == times_.end()) return false;
    auto entry = due_.find(Key{time->second, id});
    dropped = std::move(entry->second);
    due_.erase(entry);
    times_.erase(time);
  }
  return true;
}

void TimerThread::Run(std::stop_token stop) {
  AppLog::SetCurrentThreadName("temporizador");
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (due_.empty()) {
      changed_.wait(lock, stop, [this] { return !due_.empty(); });
      continue;
    }
    const Clock::time_point next = due_.begin()->first.first;
    if (Clock::now() < next) {
      // Wakes for an earlier action too: After notifies on every change.
      changed_.wait_until(lock, stop, next, [this, next] {
        return due_.empty() || due_.begin()->first.first < next;
      });
      continue;
    }
    auto entry = due_.begin();
    std::function<void()> action = std::move(entry->second);
    times_.erase(entry->first.second);
    due_.erase(entry);
    lock.unlock();
    RunCatching(UncaughtWhere::OtherThread, action);
    action = nullptr;
    lock.lock();
  }
  // What is left is dropped outside the lock, like a cancelled action.
  std::map<Key, std::function<void()>> left;
  left.swap(due_);
  times_.clear();
  stopped_ = true;
  lock.unlock();
}

QFuture<void> DelayAsync(std::chrono::nanoseconds delay, std::stop_token cancellation) {
  // Whichever comes first, the time or the cancellation, finishes the promise. The timer's
  // action owns the wait and unhooks the cancellation when it runs (waiting for a cancellation
  // running meanwhile), so the hook never outlives the wait; a cancelled wait simply lingers
  // until its time.
  struct Wait {
    QPromise<void> Promise;
    std::atomic<bool> Done{false};
    std::optional<std::stop_callback<std::function<void()>>> OnStop;

    void Finish(bool cancelled) {
      if (Done.exchange(true)) return;
      if (cancelled) Promise.future().cancel();
      Promise.finish();
    }
  };
  auto wait = std::make_shared<Wait>();
  QFuture<void> future = wait->Promise.future();
  wait->Promise.start();
  Wait* hooked = wait.get();
  wait->OnStop.emplace(std::move(cancellation),
                       std::function<void()>([hooked] { hooked->Finish(true); }));
  TimerThread::Shared().After(delay, [wait] {
    wait->Finish(false);
    wait->OnStop.reset();
  });
  return future;
}

}  // namespace vc::core
