/*
 * Runs actions on a real timer thread and checks their order, their cancellation and what happens
 * to pending ones at a stop. The tests wait on a condition variable or a future where something
 * must happen, and sleep briefly where nothing may happen.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/util/TimerThread.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::core {
namespace {

using std::chrono::milliseconds;

TEST(TimerThread, ActionsRunByTheirTimeAndCancelledOnesNever) {
  std::mutex mutex;
  std::condition_variable done;
  std::vector<int> ran;
  auto record = [&](int value) {
    return [&, value] {
      std::lock_guard lock(mutex);
      ran.push_back(value);
      done.notify_all();
    };
  };
  {
    // The inner block destroys the timer before the final check reads `ran` without the mutex.
    TimerThread timers;
    timers.After(milliseconds(40), record(3));
    const TimerThread::Id dropped = timers.After(milliseconds(20), record(99));
    timers.After(milliseconds(20), record(2));
    timers.After(milliseconds(0), record(1));
    EXPECT_TRUE(timers.Cancel(dropped));
    EXPECT_FALSE(timers.Cancel(dropped));

    // Declared after the timer, so it is released before the timer is destroyed; an action waiting
    // for the mutex can then still finish.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return ran.size() == 3; }));
    timers.After(std::chrono::hours(1), record(4));  // dropped when the thread ends
  }
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(TimerThread, AStoppedTimerDropsWhatItHeldAndWhatComesLater) {
  auto held = std::make_shared<int>(0);
  std::atomic<int> ran = 0;
  TimerThread timers;
  timers.After(std::chrono::hours(1), [held, &ran] { ++ran; });
  timers.Stop();
  // Back to one owner: stopping destroyed the waiting action together with its captured copy.
  EXPECT_EQ(held.use_count(), 1);
  // A stopped timer answers with id 0 and does not keep the action either.
  EXPECT_EQ(timers.After(milliseconds(0), [held, &ran] { ++ran; }), 0u);
  EXPECT_EQ(held.use_count(), 1);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(ran, 0);
  timers.Stop();
}

TEST(TimerThreadDeathTest, TheSharedTimerStopsBeforeTheApplicationTakesItsPoolAway) {
  // The 300 ms sleep in the child outlasts the 100 ms delay, so an action that still reached the
  // pool could end it with code 2 instead of 0.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child ends its application the way main does on return, while an action that hands work
  // to the pool is still waiting; it then leaves without running the application's destructor
  // again.
  EXPECT_EXIT(
      {
        TimerThread::Shared().After(milliseconds(100), [] { RunDetached([] { std::_Exit(2); }); });
        QCoreApplication::instance()->~QCoreApplication();
        std::this_thread::sleep_for(milliseconds(300));
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(TimerThread, ADelayFinishesOrIsCancelledAtOnce) {
  QFuture<void> elapsed = DelayAsync(milliseconds(1), {});
  elapsed.waitForFinished();
  EXPECT_FALSE(elapsed.isCanceled());

  std::stop_source stop;
  QFuture<void> cancelled = DelayAsync(std::chrono::hours(1), stop.get_token());
  EXPECT_FALSE(cancelled.isFinished());
  stop.request_stop();
  // Checked with no wait in between: the future must be finished by the time request_stop returns.
  EXPECT_TRUE(cancelled.isFinished());
  EXPECT_TRUE(cancelled.isCanceled());

  QFuture<void> already = DelayAsync(std::chrono::hours(1), stop.get_token());
  EXPECT_TRUE(already.isCanceled());
}

}  // namespace
}  // namespace vc::core
