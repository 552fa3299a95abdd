/*
 * Detects a blocked UI thread by having a timer on that thread feed a detector which a second
 * thread polls. The watcher logs the stall while it lasts; the next beat logs the recovery.
 */
#include "app/UiStallWatchdog.h"

#include <chrono>

#include "core/util/AppLog.h"
#include "core/util/NumberFormat.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

UiStallWatchdog::UiStallWatchdog() : detector_(StallSeconds) {
  since_start_.start();
  heartbeat_.setInterval(HeartbeatMs);
  QObject::connect(&heartbeat_, &QTimer::timeout, [this] { Beat(); });
}

void UiStallWatchdog::Start() {
  heartbeat_.start();
  // A repeated Start restarts the timer but must not assign over a running thread, which would
  // terminate the process.
  if (watcher_.joinable()) return;
  watcher_ = core::StartThread("vigilante-ui", [this] { Watch(); });
}

void UiStallWatchdog::Dispose() {
  heartbeat_.stop();
  {
    // Set under the lock so the watcher cannot miss the wake-up between testing stopping_ and
    // going to sleep.
    std::lock_guard lock(gate_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void UiStallWatchdog::Beat() {
  const auto [was_reported, gap_seconds] = detector_.Heartbeat();
  if (!was_reported) return;
  const double since_start = static_cast<double>(since_start_.elapsed()) / 1000.0;
  core::AppLog::Warning("La interfaz se recuperó tras " +
                        core::NumberFormat::Fixed(gap_seconds, 1) + " s bloqueada (" +
                        core::NumberFormat::Fixed(since_start, 0) + " s desde el arranque)");
}

void UiStallWatchdog::Watch() {
  std::unique_lock lock(gate_);
  // A timeout yields false and leads to a check; stopping_ yields true and ends the thread.
  while (!wake_.wait_for(lock, std::chrono::milliseconds(WatchMs), [this] { return stopping_; })) {
    if (detector_.ShouldReport()) {
      core::AppLog::Warning("Interfaz bloqueada más de " +
                            core::NumberFormat::Fixed(StallSeconds, 1) + " s");
    }
  }
}

}  // namespace vc::app
