/*
 * Checks how trend state grows as candles arrive, first for a single higher timeframe and then for
 * per-candle direction counts. Synthetic waves that rise more than they fall supply the prices, so
 * the bullish side is the one expected to win. Most history tests feed one TrendHistory in an
 * unusual way and compare its whole count list with that of a fresh one given the final candles in
 * a single Update, so any state left over from earlier calls shows up as a difference.
 */
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "WaveCandles.h"
#include "core/marketdata/CandleList.h"
#include "core/structure/HudTracker.h"
#include "core/structure/TrendHistory.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

using test::WaveCandles;
using Counts = TrendHistory::DirectionCounts;

// Copies the counts, so a result stays comparable after the history is updated again.
std::vector<Counts> CountsOf(const TrendHistory& history) {
  return {history.CountsAfterCandle().begin(), history.CountsAfterCandle().end()};
}

// Candle 11 opens at 10:55 and ends at 11:00, so the hour is complete without waiting for a later
// candle. Candle 12 opens a second hour that stays unfinished until Close, and a repeated Close
// must not count that hour twice.
TEST(TimeframeTrendTest, AnHourIsFinishedOnTheFiveMinuteCandleOpeningAtFiftyFive) {
  HudTracker::TimeframeTrend hour(Timeframes::H1, Timeframes::M5);
  const std::vector<FootprintCandle> candles = WaveCandles(13, 3, 2, test::kWaveStart, 300);
  for (int i = 0; i < 11; ++i) hour.Add(candles[static_cast<size_t>(i)]);  // 10:00 .. 10:50
  EXPECT_EQ(hour.Processed(), 0);
  hour.Add(candles[11]);  // 10:55
  EXPECT_EQ(hour.Processed(), 1);
  hour.Add(candles[12]);  // 11:00 starts the next hour
  EXPECT_EQ(hour.Processed(), 1);
  hour.Close();
  EXPECT_EQ(hour.Processed(), 2);
  hour.Close();
  EXPECT_EQ(hour.Processed(), 2);
}

// Candle 14 opens 14 x 5 = 70 minutes after 10:00. No 10:55 candle came to finish the first hour,
// so the arrival of 11:10 does, while the 11:00 hour stays open and the count is 1.
TEST(TimeframeTrendTest, AGapFinishesTheHourWhenTheNextCandleArrives) {
  HudTracker::TimeframeTrend hour(Timeframes::H1, Timeframes::M5);
  const std::vector<FootprintCandle> candles = WaveCandles(20, 3, 2, test::kWaveStart, 300);
  hour.Add(candles[0]);   // 10:00
  hour.Add(candles[1]);   // 10:05, then nothing until
  hour.Add(candles[14]);  // 11:10
  EXPECT_EQ(hour.Processed(), 1);
}

TEST(TrendHistoryTest, GrowsOnlyByTheNewCandlesAndMatchesAFreshCount) {
  const std::vector<FootprintCandle> candles = WaveCandles(600, 40, 20);
  TrendHistory grown(Timeframes::M1);
  grown.Update(candles, 250);
  grown.Update(candles, 250);  // again: nothing to add
  EXPECT_EQ(grown.Count(), 250);
  grown.Update(candles, 600);
  TrendHistory fresh(Timeframes::M1);
  fresh.Update(candles, 600);
  EXPECT_EQ(CountsOf(grown), CountsOf(fresh));
  // 40 up and 20 down gain 20 points per wave; candle 599 ends the tenth fall, yet the bullish
  // count must still hold.
  EXPECT_GE(CountsOf(fresh).back().Bullish, 2) << "the waves climb";
}

TEST(TrendHistoryTest, DroppingTheOldestCandlesRebuilds) {
  const std::vector<FootprintCandle> candles = WaveCandles(600, 40, 20);
  TrendHistory history(Timeframes::M1);
  history.Update(candles, 600);
  // Index 0 now means the former candle 100, so cutting the old counts down to 500 would pair them
  // with the wrong candles.
  const std::span<const FootprintCandle> later = std::span(candles).subspan(100);
  history.Update(later, 500);
  TrendHistory fresh(Timeframes::M1);
  fresh.Update(later, 500);
  EXPECT_EQ(history.Count(), 500);
  EXPECT_EQ(CountsOf(history), CountsOf(fresh));
}

TEST(TrendHistoryTest, ACountIsHeldWithinTheListAndZeroResets) {
  const std::vector<FootprintCandle> candles = WaveCandles(300, 40, 20);
  TrendHistory history(Timeframes::M1);
  history.Update(candles, 5000);
  EXPECT_EQ(history.Count(), 300);
  // Both zero and a negative count empty the history, and the refill afterwards must start from
  // nothing.
  history.Update(candles, 0);
  EXPECT_EQ(history.Count(), 0);
  history.Update(candles, -3);
  EXPECT_EQ(history.Count(), 0);
  history.Update(candles, 300);
  TrendHistory fresh(Timeframes::M1);
  fresh.Update(candles, 300);
  EXPECT_EQ(CountsOf(history), CountsOf(fresh));
}

TEST(TrendHistoryTest, ReadsFrozenCandlesAsFootprintCandles) {
  const std::vector<FootprintCandle> candles = WaveCandles(300, 40, 20);
  std::vector<test::CandleBar> bars;
  for (const FootprintCandle& c : candles)
    bars.push_back({c.OpenTime, c.Open, c.High, c.Low, c.Close});
  const CandleList frozen = test::MakeCandles(bars);
  TrendHistory from_frozen(Timeframes::M1);
  from_frozen.Update(frozen, frozen.Count());
  TrendHistory from_footprint(Timeframes::M1);
  from_footprint.Update(candles, 300);
  EXPECT_EQ(CountsOf(from_frozen), CountsOf(from_footprint));
}

TEST(TrendHistoryTest, AgreesReadsTheCountsAfterTheCandle) {
  const std::vector<FootprintCandle> candles = WaveCandles(600, 40, 20);
  TrendHistory history(Timeframes::M1);
  EXPECT_FALSE(history.Agrees(0, 1));
  history.Update(candles, 600);
  const std::vector<Counts> counts = CountsOf(history);
  EXPECT_FALSE(history.Agrees(-1, 1));
  EXPECT_FALSE(history.Agrees(0, 1));  // no trend after the first candle
  // An index past the end reads the last candle's counts, whereas a negative index agrees with
  // nothing. Agreement takes at least two counts in the asked direction.
  EXPECT_EQ(history.Agrees(10'000, 1), counts.back().Bullish >= 2);
  EXPECT_EQ(history.Agrees(10'000, -1), counts.back().Bearish >= 2);
  EXPECT_TRUE(history.Agrees(599, 1));
  EXPECT_FALSE(history.Agrees(599, -1));
  for (int i = 0; i < 600; ++i) {
    ASSERT_EQ(history.Agrees(i, 1), counts[static_cast<size_t>(i)].Bullish >= 2) << i;
  }
}

TEST(TrendHistoryTest, OnADailyChartTwoEnginesCountAndOnAWeeklyOneNeverAgrees) {
  const std::vector<FootprintCandle> daily = WaveCandles(1500, 90, 60, test::kWaveStart, 86400);
  TrendHistory days(Timeframes::D1);
  days.Update(daily, 1500);
  EXPECT_EQ(days.CountDirections(), (Counts{2, 0}));
  EXPECT_TRUE(days.Agrees(1499, 1));

  const std::vector<FootprintCandle> weekly = WaveCandles(400, 12, 6, test::kWaveStart, 604800);
  TrendHistory weeks(Timeframes::W1);
  weeks.Update(weekly, 400);
  // One bullish count is below the two that Agrees needs, so no candle can agree.
  EXPECT_EQ(weeks.CountDirections(), (Counts{1, 0}));
  for (int i = 0; i < 400; ++i) ASSERT_FALSE(weeks.Agrees(i, 1)) << i;
}

}  // namespace
}  // namespace vc::core
