/*
 * Checks the replay of taped trades into a chart input at a chosen speed. WriteDay lays down the
 * day files, Driver builds a replay without a timer on the test's clock_, and StepAfter moves that
 * clock and steps once, so the trades of a step can be stated exactly. Start resets the input and
 * warms it up with the trades before the start; after Play, a step posts trades and then a quote,
 * and emits TicksPlayed. The last test runs the real timer instead, with handlers on its thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "VelmorinCharts.App/feeds/ReplayFeedDriver.h"
#include "app/feeds/RecordingInput.h"
#include "core/replay/TapeFiles.h"

namespace vc::app {
namespace {

using Event = RecordingInput::Event;
using Time = ReplayFeedDriver::Time;
using core::At;
using core::CalendarDate;
using core::Date;

constexpr CalendarDate kFri = Date(2025, 1, 3);
constexpr CalendarDate kMon = Date(2025, 1, 6);
constexpr CalendarDate kTue = Date(2025, 1, 7);
constexpr CalendarDate kWed = Date(2025, 1, 8);
constexpr CalendarDate kThu = Date(2025, 1, 9);

// The offset counts from the start of the day as DayStartUnixMilliseconds defines it, the same
// base the day files use.
Time TimeOf(CalendarDate day, int32_t milliseconds) {
  return Time(std::chrono::milliseconds(core::DayStartUnixMilliseconds(day) + milliseconds));
}

// Time counts milliseconds while ticks are stamped in seconds, hence the division.
double SecondsOf(CalendarDate day, int32_t milliseconds) {
  return TimeOf(day, milliseconds).time_since_epoch().count() / 1000.0;
}

// A tape of ES days whose trade i is at the given offset with price 20000 + i ticks.
class ReplayFeedDriverTest : public ::testing::Test {
 protected:
  void WriteDay(CalendarDate day, const std::vector<int32_t>& offsets) {
    std::vector<std::array<int32_t, 3>> records;
    for (size_t i = 0; i < offsets.size(); ++i) {
      // Prices are whole ticks: trade 1 gets 20001, which the input sees as 20001 * 0.25 =
      // 5000.25. A distinct price for each trade shows which one set a quote.
      records.push_back({offsets[i], 20000 + static_cast<int32_t>(i), 1});
    }
    folder_.WriteRecords("ES_" + core::DayStamp(day) + ".bin", records);
  }

  // A driver stepped by hand, on a clock the test moves.
  std::unique_ptr<ReplayFeedDriver> Driver() {
    // The fixture keeps the tape, so it outlives the driver that a test holds as a local.
    tape_ = std::make_unique<core::TickTape>(folder_.Path(), "ES");
    auto driver = std::make_unique<ReplayFeedDriver>(
        input_, *tape_, core::Instruments::Get("ES"),
        ReplayFeedOptions{.RunTimer = false, .Milliseconds = [this] { return clock_.load(); }});
    // Connected without a receiver object, so the handler runs directly inside the step and
    // played_ is filled when Step returns. Each signal adds one entry, however many trades it
    // carries.
    QObject::connect(driver.get(), &ReplayFeedDriver::TicksPlayed,
                     [this](core::TickBatch ticks) { played_.push_back(*ticks); });
    return driver;
  }

  // Moves the clock and steps once; returns the trades of the ticks events the step posted.
  std::vector<core::Tick> StepAfter(ReplayFeedDriver& driver, double milliseconds) {
    // Taken before the step, so that the warm-up and earlier steps are left out of the result.
    const size_t before = input_.Count();
    clock_ = clock_.load() + milliseconds;
    driver.Step();
    return TradesFrom(before);
  }

  // Joins the trades of the Ticks events from that index on, skipping quotes and resets, so it
  // doesn't matter how the driver cut them into chunks.
  std::vector<core::Tick> TradesFrom(size_t first_event) {
    std::vector<core::Tick> trades;
    const std::vector<Event> events = input_.Events();
    for (size_t i = first_event; i < events.size(); ++i) {
      if (events[i].What == Event::Ticks) {
        trades.insert(trades.end(), events[i].Trades.begin(), events[i].Trades.end());
      }
    }
    return trades;
  }

  core::TapeFolder folder_;
  std::unique_ptr<core::TickTape> tape_;
  RecordingInput input_;
  // The driver's idea of elapsed time in milliseconds; only differences matter to the tests.
  std::atomic<double> clock_{1000};
  std::vector<std::vector<core::Tick>> played_;
};

std::vector<double> TimesOf(const std::vector<core::Tick>& ticks) {
  std::vector<double> times;
  for (const core::Tick& tick : ticks) times.push_back(tick.Timestamp);
  return times;
}

TEST_F(ReplayFeedDriverTest, AStartDayTheTapeLacksBeginsAtTheNextAndNoneLeftFinishesAtOnce) {
  WriteDay(kMon, {At(10, 0)});
  WriteDay(kWed, {At(9, 0), At(9, 0, 1)});
  auto driver = Driver();
  // Tuesday has no file, yet the position stays at the time asked for rather than jumping to
  // Wednesday.
  driver->Start(core::Timeframes::M1, TimeOf(kTue, At(12, 0)), std::nullopt);
  EXPECT_EQ(driver->Position(), TimeOf(kTue, At(12, 0)));
  // Without an end the replay is open, shown as the largest time.
  EXPECT_EQ(driver->To(), Time::max());
  driver->Play();
  EXPECT_TRUE(driver->IsPlaying());
  // 21 hours of replay time reach 09:00 of Wednesday: its first trade, not yet the second.
  EXPECT_EQ(TimesOf(StepAfter(*driver, 21 * 3600 * 1000.0)),
            std::vector<double>{SecondsOf(kWed, At(9, 0))});

  driver->Start(core::Timeframes::M1, TimeOf(kThu, At(1, 0)), std::nullopt);
  // Wednesday is the last day on the tape, so a start on Thursday has nothing to play and Play has
  // no effect.
  EXPECT_TRUE(driver->IsFinished());
  driver->Play();
  EXPECT_FALSE(driver->IsPlaying());
  EXPECT_TRUE(StepAfter(*driver, 1e9).empty());
}

TEST_F(ReplayFeedDriverTest, WarmUpPostsThreeEarlierDaysAndThePartialDayWithoutQuoteOrTicksPlayed) {
  // Four earlier days are written but only three belong in the warm-up, so the one of 2 January
  // must not appear below.
  for (CalendarDate day : {Date(2025, 1, 2), kFri, kMon, kTue}) WriteDay(day, {At(10, 0)});
  WriteDay(kWed, {At(9, 0), At(10, 0), At(11, 0)});
  auto driver = Driver();
  driver->Start(core::Timeframes::M5, TimeOf(kWed, At(10, 0)), std::nullopt);

  const std::vector<Event> events = input_.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().What, Event::Reset);
  EXPECT_EQ(events.front().Timeframe, &core::Timeframes::M5);
  // Warm-up trades reach the input but count as past: no quote and no TicksPlayed signal.
  EXPECT_EQ(input_.CountOf(Event::Quote), 0u);
  EXPECT_TRUE(played_.empty());
  EXPECT_EQ(TimesOf(TradesFrom(0)),
            (std::vector<double>{SecondsOf(kFri, At(10, 0)), SecondsOf(kMon, At(10, 0)),
                                 SecondsOf(kTue, At(10, 0)), SecondsOf(kWed, At(9, 0))}));
  EXPECT_EQ(TradesFrom(0).front().Price, 20000 * 0.25);

  // The trade at the start itself is played, not warm-up.
  driver->Play();
  // The trade at 10:00 is the second of its day, so its price is 20001 ticks; bid and ask are both
  // set to it.
  EXPECT_EQ(TimesOf(StepAfter(*driver, 1)), std::vector<double>{SecondsOf(kWed, At(10, 0))});
  ASSERT_EQ(played_.size(), 1u);
  EXPECT_EQ(input_.Events().back().What, Event::Quote);
  EXPECT_EQ(input_.Events().back().Bid, 20001 * 0.25);
  EXPECT_EQ(input_.Events().back().Ask, 20001 * 0.25);
}

TEST_F(ReplayFeedDriverTest, AStepPlaysTheReplayTimeTheElapsedTimeCoversAtTheSpeed) {
  WriteDay(kWed, {At(10, 0, 0, 0), At(10, 0, 0, 30), At(10, 0, 0, 31), At(10, 0, 0, 330),
                  At(10, 0, 0, 331)});
  auto driver = Driver();
  driver->Start(core::Timeframes::M1, TimeOf(kWed, At(10, 0)), std::nullopt);
  driver->Play();
  // At normal speed 30 ms of clock cover offsets 0 to 30, both included; the trade at 31 waits.
  EXPECT_EQ(StepAfter(*driver, 30).size(), 2u);
  EXPECT_EQ(driver->Position(), TimeOf(kWed, At(10, 0, 0, 30)));

  driver->SetSpeed(10);
  // 30 ms at speed 10 are 300 ms of replay: from 30 to 330 inclusive, leaving the trade at 331.
  EXPECT_EQ(
      TimesOf(StepAfter(*driver, 30)),
      (std::vector<double>{SecondsOf(kWed, At(10, 0, 0, 31)), SecondsOf(kWed, At(10, 0, 0, 330))}));
  EXPECT_EQ(driver->Position(), TimeOf(kWed, At(10, 0, 0, 330)));
  // One signal per step, not per trade.
  EXPECT_EQ(played_.size(), 2u);

  driver->Pause();
  // Time that passes while paused is not made up.
  EXPECT_TRUE(StepAfter(*driver, 1000).empty());
  EXPECT_EQ(driver->Position(), TimeOf(kWed, At(10, 0, 0, 330)));
}

TEST_F(ReplayFeedDriverTest, InfiniteSpeedPlays120000TicksAStepThenJumpsToTheEnd) {
  std::vector<int32_t> offsets;
  for (int32_t i = 0; i < 150000; ++i) offsets.push_back(i * 100);
  WriteDay(kWed, offsets);
  auto driver = Driver();
  // Halfway between trade 129999 and trade 130000, so exactly 130000 of the 150000 trades lie
  // within the replay.
  const Time end = TimeOf(kWed, 129999 * 100 + 50);
  driver->Start(core::Timeframes::M1, TimeOf(kWed, 0), end);
  driver->SetSpeed(std::numeric_limits<double>::infinity());
  driver->Play();

  const size_t before = input_.Count();
  EXPECT_EQ(StepAfter(*driver, 30).size(), 120000u);
  const std::vector<Event> events = input_.Events();
  EXPECT_EQ(events.size() - before, 24u + 1u);  // 24 chunks of 5000, then the quote
  // A step cut short by the tick limit leaves the position at its last trade, index 119999, not at
  // the end.
  EXPECT_EQ(driver->Position(), TimeOf(kWed, 119999 * 100));
  EXPECT_TRUE(driver->IsPlaying());

  const std::vector<core::Tick> rest = StepAfter(*driver, 30);
  // 130000 - 120000 trades are left, fewer than a step may play, so the position goes on to the
  // end itself, 50 ms after the last trade.
  ASSERT_EQ(rest.size(), 10000u);
  EXPECT_EQ(rest.back().Timestamp, SecondsOf(kWed, 129999 * 100));
  EXPECT_EQ(driver->Position(), end);
  EXPECT_TRUE(driver->IsFinished());
  EXPECT_FALSE(driver->IsPlaying());
  ASSERT_EQ(played_.size(), 2u);
  // The input got 24 chunks but the signal carries the whole step at once.
  EXPECT_EQ(played_[0].size(), 120000u);
}

TEST_F(ReplayFeedDriverTest, StepCandlePlaysUpToTheNextBoundaryInclusiveAndStaysPaused) {
  WriteDay(kWed, {At(10, 2, 29), At(10, 2, 30), At(10, 4, 59, 999), At(10, 5, 0), At(10, 5, 0, 1)});
  auto driver = Driver();
  driver->Start(core::Timeframes::M1, TimeOf(kWed, At(10, 2, 30)), std::nullopt);
  // Playing first shows that the pause checked below comes from StepCandle.
  driver->Play();
  const size_t before = input_.Count();
  driver->StepCandle(core::Timeframes::M5);
  // The next M5 boundary after 10:02:30 is 10:05:00. The trade exactly there is played and the one
  // a millisecond later is not; the one at 10:02:29 was warm-up.
  EXPECT_EQ(TimesOf(TradesFrom(before)), (std::vector<double>{SecondsOf(kWed, At(10, 2, 30)),
                                                              SecondsOf(kWed, At(10, 4, 59, 999)),
                                                              SecondsOf(kWed, At(10, 5, 0))}));
  EXPECT_EQ(driver->Position(), TimeOf(kWed, At(10, 5, 0)));
  EXPECT_FALSE(driver->IsPlaying());
  EXPECT_TRUE(StepAfter(*driver, 60000).empty());
}

TEST_F(ReplayFeedDriverTest, ChangeTimeframeKeepsTheClockAndRewindGoesBackToTheFirstStart) {
  WriteDay(kWed, {At(10, 0), At(10, 0, 30), At(10, 1, 30)});
  auto driver = Driver();
  driver->Start(core::Timeframes::M1, TimeOf(kWed, At(10, 0)), TimeOf(kWed, At(12, 0)));
  driver->Play();
  StepAfter(*driver, 60000);
  ASSERT_EQ(driver->Position(), TimeOf(kWed, At(10, 1)));

  size_t before = input_.Count();
  driver->ChangeTimeframe(core::Timeframes::M5);
  std::vector<Event> events = input_.Events();
  EXPECT_EQ(events[before].What, Event::Reset);
  EXPECT_EQ(events[before].Timeframe, &core::Timeframes::M5);
  // At 10:01 the trades of 10:00 and 10:00:30 are past and return as warm-up, while 10:01:30 is
  // still to come.
  EXPECT_EQ(TradesFrom(before).size(), 2u);  // the warm-up up to the clock
  EXPECT_EQ(driver->Position(), TimeOf(kWed, At(10, 1)));
  EXPECT_EQ(driver->To(), TimeOf(kWed, At(12, 0)));
  EXPECT_FALSE(driver->IsPlaying());

  before = input_.Count();
  driver->Rewind();
  events = input_.Events();
  // Rewind returns to the first start, not to the clock at which the timeframe changed, yet keeps
  // the new timeframe.
  EXPECT_EQ(events[before].Timeframe, &core::Timeframes::M5);
  // No trade precedes 10:00, so this warm-up is empty.
  EXPECT_TRUE(TradesFrom(before).empty());
  EXPECT_EQ(driver->Position(), TimeOf(kWed, At(10, 0)));
  EXPECT_EQ(driver->To(), TimeOf(kWed, At(12, 0)));
}

// The real timer: handlers run on its thread with the driver's lock held.
TEST_F(ReplayFeedDriverTest, HandlersOnTheTimerThreadMayPauseStopOrRewind) {
  std::vector<int32_t> offsets;
  // With 120000 trades a step at most, 300000 need three steps, so the first step cannot finish
  // the replay by itself.
  for (int32_t i = 0; i < 300000; ++i) offsets.push_back(i * 10);
  WriteDay(kWed, offsets);
  tape_ = std::make_unique<core::TickTape>(folder_.Path(), "ES");
  ReplayFeedDriver driver(input_, *tape_, core::Instruments::Get("ES"));
  driver.SetSpeed(std::numeric_limits<double>::infinity());

  enum class Action { Pause, Stop, Rewind };
  // Written by the test thread and read by the handler on the timer thread, hence atomic.
  std::atomic<Action> action{Action::Pause};
  std::atomic<int> calls{0};
  QObject::connect(&driver, &ReplayFeedDriver::TicksPlayed, [&](core::TickBatch) {
    ++calls;
    switch (action.load()) {
      case Action::Pause:
        driver.Pause();
        break;
      case Action::Stop:
        // Runs on the timer thread inside a step, so Stop must not wait for that step here: it
        // would wait for itself.
        driver.Stop();
        break;
      case Action::Rewind:
        driver.Rewind();
        break;
    }
  });
  // calls is never set back, so the counts asked for go up by one with each part of the test.
  auto wait_calls = [&](int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (calls.load() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return calls.load() >= count;
  };

  driver.Start(core::Timeframes::M1, TimeOf(kWed, 0), std::nullopt);
  driver.Play();
  ASSERT_TRUE(wait_calls(1));
  driver.Stop();  // waits for the step the handler paused
  EXPECT_FALSE(driver.IsPlaying());
  // Still one: the pause made inside the handler kept the timer from playing a second step.
  EXPECT_EQ(calls.load(), 1);

  action = Action::Rewind;
  driver.Start(core::Timeframes::M1, TimeOf(kWed, 0), std::nullopt);
  driver.Play();
  ASSERT_TRUE(wait_calls(2));
  driver.Stop();
  EXPECT_FALSE(driver.IsPlaying());  // the rewind left it paused at the start
  EXPECT_EQ(driver.Position(), TimeOf(kWed, 0));

  action = Action::Stop;
  driver.Start(core::Timeframes::M1, TimeOf(kWed, 0), std::nullopt);
  driver.Play();
  ASSERT_TRUE(wait_calls(3));
  // Leaves time for a further step to show itself, since the absence of a call can't be waited
  // for.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(calls.load(), 3) << "the timer stepped again after a handler stopped it";
  // Stops before the scope ends, because the handler refers to action and calls, which are
  // destroyed before the driver.
  driver.Stop();
}

}  // namespace
}  // namespace vc::app
