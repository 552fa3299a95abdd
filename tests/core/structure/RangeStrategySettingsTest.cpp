/*
 * Checks that Normalized brings the counts into their limits while leaving doubles alone, and that
 * equality and hashing agree on the values where plain double comparison is awkward.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/structure/RangeStrategySettings.h"

namespace vc::core {
namespace {

// The minimum is limited first and the maximum is then raised to suit it: 300 becomes 200, and 100
// becomes 200 + 4 = 204. For ranges the maximum only has to reach the minimum, so both end at 4.
TEST(RangeStrategySettingsTest, NormalizedHoldsTheCountsTheScannersNeed) {
  RangeStrategySettings patterns;
  patterns.MinPatternCandles = 300;
  patterns.MaxPatternCandles = 100;
  const RangeStrategySettings p = patterns.Normalized();
  EXPECT_EQ(p.MinPatternCandles, 200);
  EXPECT_EQ(p.MaxPatternCandles, 204);

  RangeStrategySettings ranges;
  ranges.MinRangeCandles = 2;
  ranges.MaxRangeCandles = 3;
  const RangeStrategySettings r = ranges.Normalized();
  EXPECT_EQ(r.MinRangeCandles, 4);
  EXPECT_EQ(r.MaxRangeCandles, 4);

  RangeStrategySettings small;
  small.MinStopTicks = 0;
  small.MinTouches = 1;
  small.AtrPeriod = 500;
  small.StopPercentOfRange = -7;  // doubles are copied unchanged
  const RangeStrategySettings s = small.Normalized();
  EXPECT_EQ(s.MinStopTicks, 1);
  EXPECT_EQ(s.MinTouches, 2);
  EXPECT_EQ(s.AtrPeriod, 100);
  EXPECT_EQ(s.StopPercentOfRange, -7);
  EXPECT_EQ(RangeStrategySettings{}.Normalized(), RangeStrategySettings{});
}

// The two zeros differ in their bits and NaN is unequal to itself, so neither a bytewise hash nor
// a plain == would pass here.
TEST(RangeStrategySettingsTest, EqualSettingsCompareAndHashAlike) {
  RangeStrategySettings a;
  RangeStrategySettings b;
  a.TouchTolerancePercent = 0.0;
  b.TouchTolerancePercent = -0.0;
  a.MaxHeightAtr = NAN;
  b.MaxHeightAtr = NAN;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<RangeStrategySettings>{}(a), std::hash<RangeStrategySettings>{}(b));
  b.TradeRange = true;
  EXPECT_NE(a, b);
  EXPECT_NE(a.Hash(), b.Hash());
  b = a;
  b.MinTouches = 4;
  EXPECT_NE(a.Hash(), b.Hash());
}

}  // namespace
}  // namespace vc::core
