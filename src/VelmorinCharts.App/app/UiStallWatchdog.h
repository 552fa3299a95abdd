#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/util/StallDetector.h"

namespace vc::app {

// Warns in the log when the UI thread has not run for 0.7 s, and again, with the length of the
// stall, when it runs again. A heartbeat timer beats on the UI thread every 100 ms; a watcher
// thread looks every 150 ms. Built and driven on the UI thread.
class UiStallWatchdog {
 public:
  static constexpr double StallSeconds = 0.7;
  static constexpr int HeartbeatMs = 100;
  static constexpr int WatchMs = 150;

  UiStallWatchdog();
  ~UiStallWatchdog() { Dispose(); }
  UiStallWatchdog(const UiStallWatchdog&) = delete;
  UiStallWatchdog& operator=(const UiStallWatchdog&) = delete;

  void Start();
  // Ends the watcher and stops the heartbeat; again, it does nothing.
  void Dispose();

 private:
  void Beat();
  void Watch();

  QElapsedTimer since_start_;
  core::StallDetector detector_;
  QTimer heartbeat_;
  std::mutex gate_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace vc::app
