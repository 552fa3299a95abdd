/*
 * Checks the running average of trade delays, the level derived from it and the rule for showing a
 * warning on the chart. A sample is the receive time minus the middle of the trade's time slot,
 * and samples outside a plausible range do not enter the average. The tests feed delays through
 * RecordDelay, which adds that half second so the delay given is the delay measured.
 */
#include <gtest/gtest.h>

#include "core/marketdata/TickLatency.h"

namespace vc::core {
namespace {

constexpr double kTrade = 1'700'000'000;

// One sample of the given delay, measured from the middle of a one-second trade time.
void RecordDelay(TickLatency& latency, double seconds) {
  latency.Record(kTrade + 0.5 + seconds, kTrade, 1.0);
}

TEST(TickLatencyTest, ATradeTimeStandsForTheMiddleOfItsSecond) {
  TickLatency latency;
  EXPECT_EQ(latency.AverageMilliseconds(), std::nullopt);
  EXPECT_EQ(latency.Level(), LatencyLevel::Good);
  latency.Record(kTrade + 0.5, kTrade, 1.0);
  EXPECT_EQ(latency.AverageMilliseconds(), 0);
}

TEST(TickLatencyTest, SamplesOutsideTheTrustedRangeAreDropped) {
  struct Case {
    double Delay;
    bool Kept;
  };
  // The range includes its lower edge and excludes its upper one: -1.0 is kept, 60.0 is dropped.
  for (const Case& c : {Case{-1.0, true}, Case{-0.4, true}, Case{-1.2, false}, Case{59.999, true},
                        Case{60.0, false}}) {
    TickLatency latency;
    RecordDelay(latency, c.Delay);
    EXPECT_EQ(latency.AverageMilliseconds().has_value(), c.Kept) << c.Delay;
  }
}

TEST(TickLatencyTest, TheAverageRoundsHalvesToEvenAndNeverGoesBelowZero) {
  struct Case {
    double Delay;
    int32_t Milliseconds;
  };
  // 62.5 ms rounds to 62 and 187.5 ms to 188. Both delays are sums of powers of two, so the halves
  // are exact in a double.
  for (const Case& c : {Case{0.0625, 62}, Case{0.1875, 188}, Case{-0.4, 0}}) {
    TickLatency latency;
    RecordDelay(latency, c.Delay);
    RecordDelay(latency, c.Delay);
    EXPECT_EQ(latency.AverageMilliseconds(), c.Milliseconds) << c.Delay;
  }
}

TEST(TickLatencyTest, TheLevelSteps) {
  struct Case {
    double Delay;
    LatencyLevel Level;
  };
  for (const Case& c : {Case{0.049, LatencyLevel::Good}, Case{0.050, LatencyLevel::Warning},
                        Case{0.149, LatencyLevel::Warning}, Case{0.150, LatencyLevel::Danger}}) {
    TickLatency latency;
    RecordDelay(latency, c.Delay);
    EXPECT_EQ(latency.Level(), c.Level) << c.Delay;
  }
}

TEST(TickLatencyTest, OnlyTheNewestFiftySamplesCountAndClearForgetsThem) {
  TickLatency latency;
  // This sample is the oldest of 51 and must fall out. If it still counted, the average would be
  // 15 s / 51, about 294 ms, instead of 100.
  RecordDelay(latency, 10.0);
  for (int i = 0; i < 50; ++i) RecordDelay(latency, 0.1);
  EXPECT_EQ(latency.AverageMilliseconds(), 100);
  latency.Clear();
  EXPECT_EQ(latency.AverageMilliseconds(), std::nullopt);
}

TEST(LatencyAlertTest, TheWarningShowsAboveTheThresholdAndNeverInPosition) {
  // The threshold itself does not trigger the warning, and without an average there is nothing to
  // show. Leaving out the position argument acts like passing false.
  EXPECT_FALSE(LatencyAlert::ShowsOnChart(1000, 1000));
  EXPECT_TRUE(LatencyAlert::ShowsOnChart(1001, 1000));
  EXPECT_FALSE(LatencyAlert::ShowsOnChart(std::nullopt, 1000));
  EXPECT_TRUE(LatencyAlert::ShowsOnChart(1001, 1000, false));
  EXPECT_FALSE(LatencyAlert::ShowsOnChart(1001, 1000, true));
}

}  // namespace
}  // namespace vc::core
