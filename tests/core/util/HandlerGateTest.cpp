/*
 * Checks that Close shuts out new callbacks but returns only after the running one has ended. One
 * thread keeps a callback open inside Run, another calls Close, and the main thread tries Run
 * until its callback is skipped, then lets the first one finish.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/util/HandlerGate.h"
#include "support/Polling.h"

namespace vc::core {
namespace {

TEST(HandlerGateTest, CloseWaitsForTheRunningCallbackAndShutsOutLaterOnes) {
  HandlerGate gate;
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  bool finished = false;
  std::thread running([&] {
    gate.Run([&] {
      std::unique_lock lock(mutex);
      entered = true;
      changed.notify_all();
      // Waiting gives up the mutex, so the main thread can see entered and later set released.
      changed.wait(lock, [&] { return released; });
      finished = true;
    });
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered; });
  }

  std::atomic<bool> closed{false};
  bool finished_when_closed = false;
  std::thread closing([&] {
    gate.Close();
    std::lock_guard lock(mutex);
    // Copied once Close has returned, so true means the callback had already ended by then.
    finished_when_closed = finished;
    closed = true;
  });
  // Once later callbacks are shut out, Close is waiting for the running one.
  EXPECT_TRUE(test::Eventually([&] {
    bool ran = false;
    gate.Run([&] { ran = true; });
    return !ran;
  }));
  EXPECT_FALSE(closed.load());

  {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  running.join();
  closing.join();
  EXPECT_TRUE(finished_when_closed);
}

}  // namespace
}  // namespace vc::core
