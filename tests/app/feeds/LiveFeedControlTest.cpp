/*
 * Checks how the control of a live feed turns Start and Stop into the four hooks its driver
 * supplies. Each test works the control of a FakeDriver, whose hooks log their names in steps and
 * keep a balance in subscribed, while a RecordingInput shows the resets. Start subscribes when no
 * subscription is held, and Stop gives it up.
 */
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include "VelmorinCharts.App/feeds/LiveFeedControl.h"
#include "app/feeds/RecordingInput.h"

namespace vc::app {
namespace {

// Plays a driver around the control: counts the hooks and records their order.
struct FakeDriver {
  // The control is built first, before the fields its hooks write, so no hook may run until
  // construction is over.
  explicit FakeDriver(RecordingInput& input)
      : control(input, {[this] {
                          Note("subscribe");
                          ++subscribed;
                        },
                        [this] {
                          Note("unsubscribe");
                          --subscribed;
                        },
                        [this] {
                          Note("bind");
                          // Another thread has to try the lock: the binding thread's own try would
                          // succeed on a recursive mutex it already holds, and is undefined on a
                          // plain one.
                          std::thread probe([this] {
                            bound_without_lock = control.Lock().try_lock();
                            if (bound_without_lock) control.Lock().unlock();
                          });
                          // Joined before the hook returns, so the flag is settled by the time a
                          // test reads it.
                          probe.join();
                        },
                        [this] { Note("unbind"); }}) {}
  void Note(const char* step) { steps.push_back(step); }

  LiveFeedControl control;
  int subscribed = 0;
  bool bound_without_lock = false;
  std::vector<std::string> steps;
};

TEST(LiveFeedControlTest, DaysOutsideTheRangeTakeTheTimeframesDefault) {
  RecordingInput input;
  FakeDriver driver(input);
  const core::Timeframe& m5 = core::Timeframes::M5;
  // Both ends of 1 to 3650 are taken as given, while 0, -5 and 4000 fall back to the default.
  for (const auto& [days, expected] :
       std::vector<std::tuple<int, int>>{{0, m5.DefaultHistoryDays},
                                         {-5, m5.DefaultHistoryDays},
                                         {4000, m5.DefaultHistoryDays},
                                         {1, 1},
                                         {3650, 3650}}) {
    driver.control.Start(core::Instruments::Get("ES"), m5, days);
    EXPECT_EQ(driver.control.HistoryDays(), expected) << days;
  }
}

TEST(LiveFeedControlTest, StartingTwiceSubscribesOnceAndStopLeavesNoSubscription) {
  RecordingInput input;
  FakeDriver driver(input);
  driver.control.Start(core::Instruments::Get("ES"), core::Timeframes::M1, 5);
  driver.control.Start(core::Instruments::Get("NQ"), core::Timeframes::M5, 5);
  EXPECT_EQ(driver.subscribed, 1);
  EXPECT_TRUE(driver.control.Subscribed());
  EXPECT_EQ(driver.control.Instrument()->Symbol, "NQ");
  EXPECT_EQ(driver.control.Timeframe(), &core::Timeframes::M5);
  // Each start ends the previous feed, resets the input, then binds outside the lock.
  EXPECT_EQ(driver.steps,
            (std::vector<std::string>{"unbind", "subscribe", "bind", "unbind", "bind"}));
  EXPECT_TRUE(driver.bound_without_lock);
  const std::vector<RecordingInput::Event> events = input.Events();
  // One reset per Start, and nothing else posted.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].Symbol, "NQ");

  driver.control.Stop();
  EXPECT_EQ(driver.subscribed, 0);
  EXPECT_FALSE(driver.control.Subscribed());
  // The balance goes from 0 back to 1: a stopped control can be started anew.
  driver.control.Start(core::Instruments::Get("ES"), core::Timeframes::M1, 5);
  EXPECT_EQ(driver.subscribed, 1);
}

TEST(LiveFeedControlTest, StoppingADriverThatNeverStartedChangesNothing) {
  RecordingInput input;
  FakeDriver driver(input);
  driver.control.Stop();
  EXPECT_EQ(driver.subscribed, 0);
  // Unbind runs even with nothing bound; an unsubscribe here would have left the balance at -1.
  EXPECT_EQ(driver.steps, (std::vector<std::string>{"unbind"}));
  EXPECT_EQ(input.Count(), 0u);
}

}  // namespace
}  // namespace vc::app
