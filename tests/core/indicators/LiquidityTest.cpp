#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/indicators/Liquidity.h"

namespace vc::core {
namespace {

using Pivots = std::vector<LiquidityPivot>;

Pivots Find(const std::vector<double>& highs, const std::vector<double>& lows, int pivot_bars,
            int lookback) {
  return Liquidity::FindUnsweptPivots(highs, lows, pivot_bars, lookback);
}

TEST(LiquidityTest, PivotBarsZeroMakesEveryUnsweptBarAPivot) {
  // Highs 5 4 3: none is swept by a later bar; lows 1 2 3: none either.
  EXPECT_EQ(
      Find({5, 4, 3}, {1, 2, 3}, 0, 10),
      (Pivots{
          {2, 3, true}, {1, 4, true}, {0, 5, true}, {2, 3, false}, {1, 2, false}, {0, 1, false}}));
  // A later higher high sweeps the older ones.
  EXPECT_EQ(Find({3, 4, 5}, {3, 2, 1}, 0, 10), (Pivots{{2, 5, true}, {2, 1, false}}));
}

TEST(LiquidityTest, NoLookbackOrTooFewBarsGiveNothing) {
  const std::vector<double> highs{1, 3, 1}, lows{2, 0, 2};
  EXPECT_TRUE(Find(highs, lows, 1, 0).empty());
  EXPECT_TRUE(Find(highs, lows, 1, -5).empty());
  EXPECT_TRUE(Find(highs, lows, 1, std::numeric_limits<int>::min()).empty());
  EXPECT_TRUE(Find({1, 3}, {2, 0}, 1, 10).empty());
  EXPECT_TRUE(Find(highs, lows, std::numeric_limits<int>::max(), 10).empty());
  EXPECT_EQ(Find(highs, lows, 1, 10), (Pivots{{1, 3, true}, {1, 0, false}}));
}

TEST(LiquidityTest, LookbackBeyondTheListStopsAtPivotBars) {
  const std::vector<double> highs{1, 5, 2, 4, 3, 2, 1};
  const std::vector<double> lows(highs.size(), 0.5);
  const Pivots all{{3, 4, true}, {1, 5, true}};
  EXPECT_EQ(Find(highs, lows, 1, std::numeric_limits<int>::max()), all);
  EXPECT_EQ(Find(highs, lows, 1, 7), all);
  // Only the newest four bars searched: index 3 is the oldest candidate.
  EXPECT_EQ(Find(highs, lows, 1, 4), (Pivots{{3, 4, true}}));
  // Two bars each side: index 1 cannot be a candidate, index 3 has 5 two bars before it.
  EXPECT_TRUE(Find(highs, lows, 2, std::numeric_limits<int>::max()).empty());
}

TEST(LiquidityTest, ThreeEqualHighsGiveOnlyTheFirst) {
  const std::vector<double> highs{1, 5, 5, 5, 2, 1};
  const std::vector<double> lows(highs.size(), 0);
  Pivots highs_only;
  for (const LiquidityPivot& pivot : Find(highs, lows, 1, 100)) {
    if (pivot.IsHigh) highs_only.push_back(pivot);
  }
  EXPECT_EQ(highs_only, (Pivots{{1, 5, true}}));
}

TEST(LiquidityTest, NewestBarsHoldNoPivotButSweep) {
  // Index 2 would be a pivot high at 5, but the newest bar (not a candidate) trades 6.
  EXPECT_TRUE(Find({1, 2, 5, 3, 6}, {9, 9, 9, 9, 9}, 1, 100).empty());
  // The newest bar at 7 is above everything yet is never a pivot itself.
  const Pivots pivots = Find({1, 2, 5, 3, 4}, {9, 9, 9, 9, 9}, 1, 100);
  EXPECT_EQ(pivots, (Pivots{{2, 5, true}}));
  // Lows mirrored: the newest bar's low 0 sweeps the pivot low at 1.
  EXPECT_TRUE(Find({9, 9, 9, 9, 9}, {5, 4, 1, 3, 0}, 1, 100).empty());
  EXPECT_EQ(Find({9, 9, 9, 9, 9}, {5, 4, 1, 3, 1}, 1, 100), (Pivots{{2, 1, false}}));
}

TEST(LiquidityTest, RangesOutsideTheListAreEmpty) {
  const std::vector<double> values{2, 7, 3};
  EXPECT_EQ(Liquidity::MaxOf(values, 0, 3), 7);
  EXPECT_EQ(Liquidity::MinOf(values, 2, 3), 3);
  EXPECT_EQ(Liquidity::MaxOf(values, 2, 2), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(Liquidity::MinOf(values, 3, 9), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Liquidity::MaxOf(values, -4, 1), 2);
}

TEST(LiquidityTest, TextListsMembersByName) {
  EXPECT_EQ(ToString(LiquidityPivot{3, 4.5, true}),
            "LiquidityPivot { Index = 3, Price = 4.5, IsHigh = True }");
}

}  // namespace
}  // namespace vc::core
