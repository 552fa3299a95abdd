/*
 * Checks the wrapper that measures feed latency on the way to another chart input. Each test posts
 * into the wrapper, then looks at two sides: the shared latency_ for the samples taken and next_
 * for what was passed on.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <memory>

#include "VelmorinCharts.App/feeds/LatencyTrackingInput.h"
#include "app/feeds/RecordingInput.h"

namespace vc::app {
namespace {

using Event = RecordingInput::Event;

double Now() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

class LatencyTrackingInputTest : public ::testing::Test {
 protected:
  RecordingInput next_;
  core::TickLatency latency_;
};

TEST_F(LatencyTrackingInputTest, ALiveTradeIsSampledWithTheShiftedClockAndForwarded) {
  double asked_at = 0;
  // The trade's clock runs 30 s ahead of ours.
  LatencyTrackingInput input(
      next_, latency_,
      [&](double now) {
        asked_at = now;
        return 30.0;
      },
      1.0);
  const double before = Now();
  // The trade is stamped before + 29.5 and the shifted clock reads at least before + 30, so the
  // sample is about 500 ms, well under the 5000 limit.
  input.PostTick({before + 30 - 0.5, 5000, 2});
  EXPECT_GE(asked_at, before);
  ASSERT_TRUE(latency_.AverageMilliseconds());
  EXPECT_LT(*latency_.AverageMilliseconds(), 5000) << "the shift was applied";
  ASSERT_EQ(next_.CountOf(Event::Ticks), 1u);
  EXPECT_EQ(next_.Events()[0].Trades[0].Price, 5000);
}

TEST_F(LatencyTrackingInputTest, BatchesAreNeverSampledAndAResetForgetsTheSamples) {
  // An empty shift function is accepted: the single trade further down is still sampled.
  LatencyTrackingInput input(next_, latency_, {}, 1.0);
  input.PostTicks(std::make_shared<const std::vector<core::Tick>>(
      std::vector<core::Tick>{{Now() - 0.5, 5000, 1}}));
  EXPECT_EQ(latency_.AverageMilliseconds(), std::nullopt);
  input.PostTick({Now() - 0.5, 5000, 1});
  EXPECT_TRUE(latency_.AverageMilliseconds());

  input.Reset(core::Instruments::Get("NQ"), core::Timeframes::M1);
  EXPECT_EQ(latency_.AverageMilliseconds(), std::nullopt);
  input.PostQuote(1, 2);
  input.PostHistory({});
  input.PostRecordedCandles({});
  const std::vector<Event> events = next_.Events();
  // The batch and the single trade were forwarded first, so the reset sits at index 2 and the
  // other posts follow in call order.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[2].What, Event::Reset);
  EXPECT_EQ(events[2].Symbol, "NQ");
  EXPECT_EQ(events[3].What, Event::Quote);
  EXPECT_EQ(events[4].What, Event::History);
  EXPECT_EQ(events[5].What, Event::Recorded);
}

}  // namespace
}  // namespace vc::app
