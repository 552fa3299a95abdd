/*
 * Freezes footprint candles and checks the sorted, read-only view that results. CandleWith fills a
 * live candle level by level, and the FrozenCandle constructor copies its totals and arranges the
 * levels by price. The lookup, imbalance and stack queries then work on those levels, where a
 * price without a level is different from a level with zero volume. Stacks build on the imbalance
 * test through runs of adjacent ticks.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "core/marketdata/FrozenCandle.h"

namespace vc::core {
namespace {

struct Level {
  int32_t Ticks;
  double Buy;
  double Sell;
};

// Levels are added in the order given, so a test can supply them unsorted. AddLevelVolume counts
// no trades; a test that needs a trade count must call RegisterTrades itself.
FootprintCandle CandleWith(const std::vector<Level>& levels) {
  FootprintCandle candle(1000, 100, 101, 99, 100.5, 0.25);
  for (const Level& level : levels) candle.AddLevelVolume(level.Ticks, level.Buy, level.Sell);
  return candle;
}

TEST(FrozenCandleTest, CopiesScalarsAndSortsLevelsByPrice) {
  // Volumes add up to 4 + 6 + 4 = 14 and the delta to 2 - 6 + 0 = -4. Tick 400 holds the peak of
  // 6, although it is neither the first level added nor the highest price.
  FootprintCandle candle = CandleWith({{402, 3, 1}, {400, 0, 6}, {401, 2, 2}});
  candle.BarVolume = 30;
  candle.RegisterTrades(5, 16, {});
  const FrozenCandle frozen(candle);
  EXPECT_EQ(frozen.OpenTime, 1000);
  EXPECT_EQ(frozen.Open, 100);
  EXPECT_EQ(frozen.High, 101);
  EXPECT_EQ(frozen.Low, 99);
  EXPECT_EQ(frozen.Close, 100.5);
  EXPECT_EQ(frozen.TickSize, 0.25);
  EXPECT_EQ(frozen.TotalVolume, 14);
  EXPECT_EQ(frozen.Delta, -4);
  EXPECT_EQ(frozen.PeakLevelVolume, 6);
  EXPECT_EQ(frozen.PointOfControlTicks, 400);
  EXPECT_EQ(frozen.TradeCount, 5);
  EXPECT_EQ(frozen.TradeSizeSum, 16);
  EXPECT_EQ(frozen.ShownVolume(), 30);
  EXPECT_TRUE(frozen.IsBullish());
  ASSERT_EQ(frozen.LevelCount(), 3);
  EXPECT_EQ(std::vector<int32_t>(frozen.LevelTicks().begin(), frozen.LevelTicks().end()),
            (std::vector<int32_t>{400, 401, 402}));
  EXPECT_EQ(std::vector<double>(frozen.BuyVolumes().begin(), frozen.BuyVolumes().end()),
            (std::vector<double>{0, 2, 3}));
  EXPECT_EQ(std::vector<double>(frozen.SellVolumes().begin(), frozen.SellVolumes().end()),
            (std::vector<double>{6, 2, 1}));
  // Starting at -1 makes the zeros after the failed lookup meaningful: a miss must overwrite both
  // outputs, not leave the previous level's volumes in them.
  double buy = -1, sell = -1;
  EXPECT_TRUE(frozen.TryGetLevel(402, buy, sell));
  EXPECT_EQ(buy, 3);
  EXPECT_EQ(sell, 1);
  EXPECT_FALSE(frozen.TryGetLevel(403, buy, sell));
  EXPECT_EQ(buy, 0);
  EXPECT_EQ(sell, 0);
}

TEST(FrozenCandleTest, CandleWithoutLevelsHasNoLevelAndNoImbalance) {
  const FrozenCandle frozen(CandleWith({}));
  EXPECT_EQ(frozen.LevelCount(), 0);
  EXPECT_TRUE(frozen.LevelTicks().empty());
  double buy, sell;
  EXPECT_FALSE(frozen.TryGetLevel(0, buy, sell));
  EXPECT_FALSE(frozen.IsBuyImbalance(0, 3, 5));
  EXPECT_FALSE(frozen.IsSellImbalance(0, 3, 5));
  EXPECT_FALSE(frozen.IsInBuyStack(0, 3));
}

TEST(FrozenCandleTest, BuyImbalanceComparesWithTheSellVolumeOneTickBelow) {
  // (buy at p, sell one tick below, expected)
  const std::vector<std::tuple<double, double, bool>> cases = {
      {5, 0, true},   // an opposite volume of 0 counts as 1: 5 >= 3
      {4, 0, false},  // below the minimum volume of 5
      {9, 3, true},   // 9 >= 3 x 3
      {8, 3, false},
  };
  for (const auto& [buy, sell_below, expected] : cases) {
    // Level 9 always exists, even when its sell volume is 0. That is why 5 against 0 can pass with
    // the opposite side raised to 1, while a missing level would rule the imbalance out.
    const FrozenCandle frozen(CandleWith({{10, buy, 0}, {9, 1, sell_below}}));
    EXPECT_EQ(frozen.IsBuyImbalance(10, ImbalanceRules::Ratio, ImbalanceRules::MinVolume), expected)
        << buy << " against " << sell_below;
    // The mirror: the sell volume at p against the buy volume one tick above.
    const FrozenCandle mirror(CandleWith({{10, 0, buy}, {11, sell_below, 1}}));
    EXPECT_EQ(mirror.IsSellImbalance(10, ImbalanceRules::Ratio, ImbalanceRules::MinVolume),
              expected)
        << buy << " against " << sell_below;
  }
}

// A missing neighbour is not treated as zero volume: 50 at tick 13 would easily pass against a
// floor of 1, but without a level at 12 there is no buy imbalance.
TEST(FrozenCandleTest, NoImbalanceWhereTheDiagonalLevelIsMissing) {
  const FrozenCandle frozen(CandleWith({{10, 50, 50}, {11, 50, 50}, {13, 50, 0}}));
  EXPECT_FALSE(frozen.IsBuyImbalance(10, 3, 5));   // lowest level
  EXPECT_FALSE(frozen.IsSellImbalance(13, 3, 5));  // highest level
  EXPECT_FALSE(frozen.IsBuyImbalance(13, 3, 5));   // the tick below (12) never traded
}

TEST(FrozenCandleTest, StacksNeedThreeAdjacentImbalances) {
  // Buys of 30 against sells of 1: levels 11..13 are buy imbalances, 10 is the lowest level.
  const FrozenCandle three(CandleWith({{10, 1, 1}, {11, 30, 1}, {12, 30, 1}, {13, 30, 1}}));
  for (int32_t p : {11, 12, 13}) {
    EXPECT_TRUE(three.IsInBuyStack(p, ImbalanceRules::StackedLevels)) << p;
  }
  EXPECT_FALSE(three.IsInBuyStack(10, ImbalanceRules::StackedLevels));

  // Level 13 now buys only 1, below the minimum volume, so the run 11..12 has length 2 and neither
  // of its members counts as stacked.
  const FrozenCandle two(CandleWith({{10, 1, 1}, {11, 30, 1}, {12, 30, 1}, {13, 1, 1}}));
  EXPECT_FALSE(two.IsInBuyStack(11, ImbalanceRules::StackedLevels));
  EXPECT_FALSE(two.IsInBuyStack(12, ImbalanceRules::StackedLevels));

  // A one-tick gap with no trades breaks a run.
  const FrozenCandle gap(CandleWith({{10, 1, 1}, {11, 30, 1}, {13, 30, 1}, {14, 30, 1}}));
  EXPECT_FALSE(gap.IsInBuyStack(14, ImbalanceRules::StackedLevels));

  // Sells look one tick up: 30 at tick 12 meets the buy volume of 1 at tick 13. The run is
  // therefore 10..12, and both of its ends must report the stack.
  const FrozenCandle sells(CandleWith({{10, 1, 30}, {11, 1, 30}, {12, 1, 30}, {13, 1, 1}}));
  EXPECT_TRUE(sells.IsInSellStack(10, ImbalanceRules::StackedLevels));
  EXPECT_TRUE(sells.IsInSellStack(12, ImbalanceRules::StackedLevels));
}

// From 5 the run takes in 6 and 7 above and 4 below, giving 4 although 5 itself fails the test. A
// result of 1 hence says nothing about the start, and callers must check it separately. At
// INT32_MAX the upward walk has to stop before the tick overflows.
TEST(FrozenCandleTest, RunLengthCountsTheStartEvenWhenItFails) {
  auto above_and_below = [](int32_t q) { return q == 6 || q == 7 || q == 4; };
  EXPECT_EQ(FrozenCandle::RunLength(5, above_and_below), 4);
  EXPECT_EQ(FrozenCandle::RunLength(5, [](int32_t) { return false; }), 1);
  EXPECT_EQ(FrozenCandle::RunLength(INT32_MAX, [](int32_t q) { return q > INT32_MAX - 3; }), 3);
}

}  // namespace
}  // namespace vc::core
