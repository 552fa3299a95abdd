/*
 * Drives a simulated trade feed against an input that records what it is handed, and checks the
 * order of those events. Start posts a long history in chunks before it returns; after that,
 * bursts of trades arrive from another thread, each followed by a quote unless the feed was
 * stopped meanwhile. The tests therefore wait for recorded events, or hook into a burst through
 * OnBurst, before they judge what Stop and Restart leave behind. To prove that nothing more comes,
 * they sleep for three burst intervals and compare counts.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <atomic>
#include <condition_variable>
#include <future>

#include "VelmorinCharts.App/feeds/SimulatedFeedDriver.h"
#include "app/feeds/RecordingInput.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;

using Event = RecordingInput::Event;

core::InstrumentPtr Es() { return core::Instruments::Get("ES"); }

TEST(SimulatedFeedDriverTest, OpensWith200CandlesInChunksThenBurstsFollowedByQuotes) {
  RecordingInput input;
  SimulatedFeedDriver driver(input, Es(), 4);
  const double before = QDateTime::currentMSecsSinceEpoch() / 1000.0;
  driver.Start(core::Timeframes::M1);
  std::vector<Event> opening = input.Events();
  ASSERT_GE(opening.size(), 36u);
  opening.resize(36);  // bursts may follow already
  size_t trades = 0;
  // Carried over from chunk to chunk, so the order of the trades is checked across chunk borders
  // too.
  double previous = 0;
  for (const Event& event : opening) {
    ASSERT_EQ(event.What, Event::Ticks);
    EXPECT_LE(event.Trades.size(), SimulatedFeedDriver::ChunkTicks);
    for (const core::Tick& tick : event.Trades) {
      EXPECT_GE(tick.Timestamp, previous);
      previous = tick.Timestamp;
    }
    trades += event.Trades.size();
  }
  // 200 candles of 900 trades each, which over 36 events makes 5,000 trades per chunk on average.
  EXPECT_EQ(trades, 180'000u);
  EXPECT_LT(previous, before + 1);
  // 200 one-minute candles reach back 12,000 seconds; the extra second allows for rounding, as the
  // clock was read before Start.
  EXPECT_GE(opening.front().Trades.front().Timestamp, before - 200 * 60 - 1);

  ASSERT_TRUE(input.WaitFor(Event::Quote, 3));
  driver.Stop();
  const std::vector<Event> events = input.Events();
  // Begins after the 36 opening events, which also keeps i - 1 in range. The search goes from
  // quote to burst because a burst cut short by Stop may stand last without a quote.
  for (size_t i = 36; i < events.size(); ++i) {
    if (events[i].What != Event::Quote) continue;
    const Event& burst = events[i - 1];
    ASSERT_EQ(burst.What, Event::Ticks);
    EXPECT_GE(burst.Trades.size(), 1u);
    EXPECT_LE(burst.Trades.size(), 6u);
    EXPECT_EQ(events[i].Bid, burst.Trades.back().Price);
    EXPECT_EQ(events[i].Ask, burst.Trades.back().Price + 0.25);
  }
}

TEST(SimulatedFeedDriverTest, StopWaitsForARunningBurstAndNothingFollowsIt) {
  RecordingInput input;
  SimulatedFeedDriver driver(input, Es(), 4);
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first{true};
  // Holds the first burst until the test releases it. The exchange lets later bursts pass; a
  // second set_value on the same promise would throw.
  input.OnBurst = [&] {
    if (first.exchange(false)) {
      entered.set_value();
      released.wait();
    }
  };
  driver.Start(core::Timeframes::M1);
  entered.get_future().wait();  // a burst is being posted right now

  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    driver.Stop();
    stopped = true;
  });
  // Gives the other thread time to get into Stop. A slow machine can't make the next check fail,
  // since it fails just when Stop returns too early.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(stopped.load()) << "Stop returned while a burst was still being posted";
  // Has to come before the join: Stop waits for the burst, and the burst waits for this.
  release.set_value();
  stopper.join();

  const size_t after_stop = input.Count();
  EXPECT_EQ(input.Events().back().What, Event::Ticks);  // the stopped burst posts no quote
  std::this_thread::sleep_for(3 * SimulatedFeedDriver::BurstInterval);
  EXPECT_EQ(input.Count(), after_stop);
  driver.Stop();  // stopping again does nothing
}

TEST(SimulatedFeedDriverTest, AStopFromInsideTheFeedsOwnCallbackEndsItWithoutWaiting) {
  RecordingInput input;
  SimulatedFeedDriver driver(input, Es(), 4);
  std::atomic<int> stops{0};
  input.OnBurst = [&] {
    // Stop runs here on the thread that posts the burst, so waiting for the burst to end would be
    // waiting for itself. The counter also shows whether another burst came.
    if (stops.fetch_add(1) == 0) driver.Stop();
  };
  driver.Start(core::Timeframes::M1);
  // 36 opening chunks plus the trades of the one burst that called Stop.
  ASSERT_TRUE(input.WaitFor(Event::Ticks, 37));
  std::this_thread::sleep_for(3 * SimulatedFeedDriver::BurstInterval);
  EXPECT_EQ(stops.load(), 1);
  EXPECT_EQ(input.CountOf(Event::Quote), 0u);
  EXPECT_EQ(input.Count(), 37u);
}

TEST(SimulatedFeedDriverTest, RestartResetsTheInputBeforeTheFirstTradeOfTheNewInstrument) {
  RecordingInput input;
  SimulatedFeedDriver driver(input, Es(), 4);
  driver.Start(core::Timeframes::M1);
  const core::InstrumentPtr nq = core::Instruments::Get("NQ");
  driver.Restart(nq, core::Timeframes::M5, std::nullopt);
  const std::vector<Event> events = input.Events();
  // The ES history, and perhaps some bursts, come before the reset, so its place is searched for.
  size_t reset = 0;
  while (reset < events.size() && events[reset].What != Event::Reset) ++reset;
  ASSERT_LT(reset, events.size());
  EXPECT_EQ(events[reset].Symbol, "NQ");
  EXPECT_EQ(events[reset].Timeframe, &core::Timeframes::M5);
  ASSERT_LT(reset + 1, events.size());
  const core::Tick& first = events[reset + 1].Trades.front();
  // A price within two ticks of the NQ start shows that no ES trade slipped in after the reset.
  EXPECT_NEAR(first.Price, nq->SimulatedStartPrice, 2 * nq->TickSize);
  driver.Stop();
}

TEST(SimulatedFeedDriverTest, StartingTwiceKeepsOneTimerThatStopEnds) {
  RecordingInput input;
  SimulatedFeedDriver driver(input, Es(), 4);
  driver.Start(core::Timeframes::M1);
  // If this left the first timer running beside a new one, Stop would end one of them and the
  // count below would keep growing.
  driver.Start(core::Timeframes::M1);
  ASSERT_TRUE(input.WaitFor(Event::Quote, 1));
  driver.Stop();
  const size_t after_stop = input.Count();
  std::this_thread::sleep_for(3 * SimulatedFeedDriver::BurstInterval);
  EXPECT_EQ(input.Count(), after_stop);
}

TEST(SimulatedFeedDriverTest, TheSameSeedOpensWithTheSameTrades) {
  RecordingInput a;
  RecordingInput b;
  SimulatedFeedDriver first(a, Es(), 9);
  SimulatedFeedDriver second(b, Es(), 9);
  first.Start(core::Timeframes::M5);
  second.Start(core::Timeframes::M5);
  first.Stop();
  second.Stop();
  // Compares the first chunk. Timestamps are left out because the history is laid out relative to
  // the current time, which differs between the two starts.
  const std::vector<core::Tick> x = a.Events()[0].Trades;
  const std::vector<core::Tick> y = b.Events()[0].Trades;
  ASSERT_EQ(x.size(), y.size());
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(x[i].Price, y[i].Price);
    EXPECT_EQ(x[i].Size, y[i].Size);
  }
}

}  // namespace
}  // namespace vc::app
