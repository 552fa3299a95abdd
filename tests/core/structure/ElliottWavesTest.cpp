/*
 * Checks how candles become alternating high and low pivots, with the reversal needed for a turn
 * given as a multiple of the ATR. Bars builds candles from high and low pairs, and Pivot reads the
 * expected pivot back from the same candles. Pivots returns the confirmed turns and reports the
 * unconfirmed one through its `running` argument, so the tests check both results of a call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WaveCandles.h"
#include "core/marketdata/CandleList.h"
#include "core/structure/ElliottWaves.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

using test::CandleBar;

constexpr double kStart = 1'736'953'200;

// Candles one minute apart with these (high, low); each closes at its middle.
CandleList Bars(const std::vector<std::pair<double, double>>& high_low) {
  std::vector<CandleBar> bars;
  for (size_t i = 0; i < high_low.size(); ++i) {
    const auto [high, low] = high_low[i];
    const double mid = (high + low) / 2;
    bars.push_back({kStart + 60.0 * static_cast<double>(i), mid, high, low, mid});
  }
  return test::MakeCandles(bars);
}

ElliottPivot Pivot(const CandleList& candles, int index, bool is_high) {
  return ElliottPivot{index, candles[index].OpenTime,
                      is_high ? candles[index].High : candles[index].Low, is_high};
}

TEST(ElliottWavesTest, PivotOfReadsTheCandlesHighOrLow) {
  const CandleList candles = Bars({{10, 9}, {12, 11}});
  EXPECT_EQ(ElliottWaves::PivotOf(candles, 1, true), (ElliottPivot{1, kStart + 60, 12, true}));
  EXPECT_EQ(ElliottWaves::PivotOf(candles, 1, false), (ElliottPivot{1, kStart + 60, 11, false}));
}

// `running` starts with a value to show that the call clears it. The two candles span 1.2 in all,
// from 9 to 10.2, and five times even the smaller candle range of 0.4 is already 2. A single
// candle has nothing to turn against, so it gives no pivot even at a multiple of 0.
TEST(ElliottWavesTest, ASmallMoveGivesNoPivotAndNoRunningPivot) {
  std::optional<ElliottPivot> running = ElliottPivot{};
  EXPECT_TRUE(ElliottWaves::Pivots(Bars({{10, 9}, {10.2, 9.8}}), 5, running).empty());
  EXPECT_FALSE(running);
  running = ElliottPivot{};
  EXPECT_TRUE(ElliottWaves::Pivots(Bars({{10, 9}}), 0, running).empty());
  EXPECT_FALSE(running);
}

// The high of 11 confirms the low of candle 0. Candle 2 makes no new high, which confirms candle
// 1; candle 3 lowers the low to 9, and candle 4 makes no new low, which confirms candle 3 and
// leaves its own high running.
TEST(ElliottWavesTest, AMultipleOfZeroTurnsOnEveryCandleWithoutANewExtreme) {
  const CandleList candles = Bars({{10, 9}, {11, 10}, {10.5, 9.5}, {10, 9}, {10.2, 9.2}});
  std::optional<ElliottPivot> running;
  EXPECT_EQ(ElliottWaves::Pivots(candles, 0, running),
            (std::vector<ElliottPivot>{Pivot(candles, 0, false), Pivot(candles, 1, true),
                                       Pivot(candles, 3, false)}));
  EXPECT_EQ(running, Pivot(candles, 4, true));
}

// Candle 2 lies 4.5 from both extremes, 12 - 7.5 and 11.5 - 7, so only the order of the two checks
// decides. After the high, the running low is candle 2's 7.5 and not the 7 of candle 1, because
// the new leg starts after the pivot's candle.
TEST(ElliottWavesTest, WhenBothThresholdsAreMetTheFirstPivotIsAHigh) {
  // Candle 1 makes both extremes; candle 2 is far enough from both of them.
  const CandleList candles = Bars({{10, 9}, {12, 7}, {11.5, 7.5}});
  std::optional<ElliottPivot> running;
  EXPECT_EQ(ElliottWaves::Pivots(candles, 0.5, running),
            std::vector<ElliottPivot>{Pivot(candles, 1, true)});
  EXPECT_EQ(running, Pivot(candles, 2, false));
}

// Candle 2 repeats the extreme of candle 1, 12 in the first list and 7 in the second. Were an
// equal price taken as a new extreme, the pivot would move to index 2.
TEST(ElliottWavesTest, AnEqualHighOrLowKeepsTheEarlierCandle) {
  const CandleList high = Bars({{10, 9}, {12, 11}, {12, 11.5}, {10, 8}});
  std::optional<ElliottPivot> running;
  EXPECT_EQ(ElliottWaves::Pivots(high, 1, running),
            (std::vector<ElliottPivot>{Pivot(high, 0, false), Pivot(high, 1, true)}));
  EXPECT_EQ(running, Pivot(high, 3, false));

  const CandleList low = Bars({{10, 9}, {8, 7}, {7.5, 7}, {10, 8.5}});
  EXPECT_EQ(ElliottWaves::Pivots(low, 1, running),
            (std::vector<ElliottPivot>{Pivot(low, 0, true), Pivot(low, 1, false)}));
  EXPECT_EQ(running, Pivot(low, 3, true));
}

TEST(ElliottWavesTest, PivotsAlternateAndReadTheSameFromFootprintAndFrozenCandles) {
  const std::vector<FootprintCandle> footprint = test::WaveCandles(400, 9, 5);
  std::vector<CandleBar> bars;
  for (const FootprintCandle& c : footprint) {
    bars.push_back({c.OpenTime, c.Open, c.High, c.Low, c.Close});
  }
  const CandleList frozen = test::MakeCandles(bars);
  std::optional<ElliottPivot> running;
  const std::vector<ElliottPivot> pivots = ElliottWaves::Pivots(footprint, 2, running);
  // Stops the test when there are few pivots, since the loop below would then prove little and
  // `back()` needs at least one.
  ASSERT_GT(pivots.size(), 20u);
  for (size_t i = 1; i < pivots.size(); ++i) {
    EXPECT_NE(pivots[i].IsHigh, pivots[i - 1].IsHigh) << i;
    EXPECT_LT(pivots[i - 1].Index, pivots[i].Index) << i;
  }
  ASSERT_TRUE(running);
  EXPECT_NE(running->IsHigh, pivots.back().IsHigh);

  // A separate variable, so that the running pivot of one candle type is compared with that of the
  // other and not with itself.
  std::optional<ElliottPivot> frozen_running;
  EXPECT_EQ(ElliottWaves::Pivots(frozen, 2, frozen_running), pivots);
  EXPECT_EQ(frozen_running, running);
}

}  // namespace
}  // namespace vc::core
