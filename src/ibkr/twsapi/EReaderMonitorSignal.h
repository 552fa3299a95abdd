#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace vc::ibkr {

// Wakes the thread that processes messages: the reader issues it when messages are queued,
// eDisconnect when the connection ends.
class EReaderMonitorSignal {
 public:
  // Without a bound, waitForSignal waits until the next signal; with one, it also returns
  // when the bound passes (tests use it so that a lost signal cannot hang them).
  explicit EReaderMonitorSignal(std::optional<std::chrono::milliseconds> wait_bound = std::nullopt)
      : wait_bound_(wait_bound) {}

  void issueSignal();
  void waitForSignal();

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  bool signaled_ = false;
  std::optional<std::chrono::milliseconds> wait_bound_;
};

}  // namespace vc::ibkr
