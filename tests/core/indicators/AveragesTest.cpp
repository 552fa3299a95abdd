/*
 * Checks the simple and exponential averages, the standard deviation and the line builder that
 * draws such series. The averages and the deviation return one value per candle, with NaN until a
 * full window is available, and Line turns neighbouring values into segments while leaving out the
 * NaN places. The expected numbers are small enough to work out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CloseCandles.h"
#include "ExpectSeries.h"
#include "core/indicators/Averages.h"

namespace vc::core {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(AveragesTest, TwentyRisingClosesAverageToTenAndAHalfAtTheLastIndexOnly) {
  const auto candles = CandlesClosingAt(Ramp(20));
  std::vector<double> expected(20, kNan);
  expected[19] = 10.5;
  ExpectSeries(Averages::Simple(candles, 20), expected);
  // On exactly one full window the exponential average has nothing but its seed, the simple mean,
  // so both series agree.
  ExpectSeries(Averages::Exponential(candles, 20), expected);
  ExpectSeries(Averages::Exponential(CandlesClosingAt(Ramp(19)), 20), std::vector(19, kNan));
}

TEST(AveragesTest, APeriodOfOneReproducesTheCloses) {
  const auto candles = CandlesClosingAt({3, 7, 2, 9});
  ExpectSeries(Averages::Simple(candles, 1), {3, 7, 2, 9});
  ExpectSeries(Averages::Exponential(candles, 1), {3, 7, 2, 9});
}

TEST(AveragesTest, ThreeCloseAveragesOfEightClosesMatchTheHandWorkedValues) {
  const auto candles = CandlesClosingAt({10, 11, 13, 12, 15, 14, 16, 18});
  ExpectSeries(Averages::Simple(candles, 3),
               {kNan, kNan, 34.0 / 3, 12, 40.0 / 3, 41.0 / 3, 15, 16});
  // alpha 0.5 from the seed 34/3
  ExpectSeries(Averages::Exponential(candles, 3),
               {kNan, kNan, 34.0 / 3, 35.0 / 3, 40.0 / 3, 41.0 / 3, 89.0 / 6, 197.0 / 12});
}

// The values recover at index 4, once the window holds 4 and 5. A running sum would carry the NaN
// on to the end.
TEST(AveragesTest, ANanCloseSpoilsEveryWindowThatHoldsIt) {
  const auto candles = CandlesClosingAt({1, 2, kNan, 4, 5, 6});
  ExpectSeries(Averages::Simple(candles, 2), {kNan, 1.5, kNan, kNan, 4.5, 5.5});
}

TEST(AveragesTest, SimpleOverATailGivesTheSameLastValuesAsTheFullPass) {
  const auto candles = CandlesClosingAt({10.1, 11.7, 13.3, 12.9, 15.1, 14.3, 16.7, 18.9});
  const auto full = Averages::Simple(candles, 3);
  const auto tail = Averages::Simple(Averages::Candles(candles).subspan(4), 3);
  // Exact equality is intended: the tail starts at candle 4, so its index 2 is candle 6, and the
  // result must not depend on rounding left over from earlier candles.
  EXPECT_EQ(tail[2], full[6]);
  EXPECT_EQ(tail[3], full[7]);
}

TEST(AveragesTest, StandardDeviationIsThePopulationDeviationAroundTheGivenMeans) {
  const auto candles = CandlesClosingAt(Ramp(20));
  const auto deviation = Averages::StandardDeviation(candles, Averages::Simple(candles, 20), 20);
  EXPECT_TRUE(std::isnan(deviation[18]));
  // The population variance of 1 to 20 is (20 x 20 - 1) / 12 = 33.25.
  EXPECT_NEAR(deviation[19], std::sqrt(33.25), 1e-12);
  // The mean is taken as given, not recomputed.
  const std::vector<double> zeros(3, 0);
  // Around a mean of zero this is sqrt((9 + 16 + 0) / 3); around the real mean of 7/3 it would be
  // about 1.70.
  ExpectSeries(Averages::StandardDeviation(CandlesClosingAt({3, 4, 0}), zeros, 3),
               {kNan, kNan, 2.8867513459481287});
}

TEST(AveragesTest, LineJoinsConsecutiveValuesAtOpenTimesAndSkipsGaps) {
  const auto candles = CandlesClosingAt({0, 0, 0, 0, 0});
  const std::vector<double> values = {kNan, 1, 2, kNan, 4};
  const auto color_of = [](double previous, double current) {
    return previous <= current ? std::string("up") : std::string("down");
  };
  const auto segments = Averages::Line(candles, values, 0, 4, color_of, 2);
  // Of the four neighbouring pairs just 1 and 2 are both numbers; they sit at candles 1 and 2,
  // hence the times 60 and 120.
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0], (Segment{60, 1, 120, 2, "up", 2, false, ""}));
  EXPECT_TRUE(Averages::Line(candles, values, 3, 4, color_of, 2).empty());
}

}  // namespace
}  // namespace vc::core
