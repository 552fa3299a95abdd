#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/options/PayoffScale.h"

namespace vc::core {
namespace {

using PayoffScale::Range;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PayoffScaleTest, TheProfitRangeTakesInZeroAndWidensByATenthOrOne) {
  struct Case {
    std::vector<double> profits;
    Range expected;
  };
  const std::vector<Case> cases{
      {{-235, -100, 0}, {-258.5, 23.5}},
      {{50, 120, 80}, {-12, 132}},  // only gains: zero stays inside with room below it
      {{-40, -10}, {-44, 4}},       // only losses: zero stays inside with room above it
      {{0, 0}, {-1, 1}},            // a flat zero widens by one unit
      {{0.2, 0.5}, {-1, 1.5}},      // a small span still widens by one unit
  };
  for (const Case& c : cases) {
    std::vector<PayoffPoint> curve;
    for (size_t i = 0; i < c.profits.size(); ++i) curve.push_back({4900.0 + i * 10, c.profits[i]});
    const Range range = PayoffScale::ProfitRange(curve);
    EXPECT_DOUBLE_EQ(range.Low, c.expected.Low) << c.profits.front();
    EXPECT_DOUBLE_EQ(range.High, c.expected.High) << c.profits.front();
  }
  EXPECT_EQ(PayoffScale::PriceRange(std::vector<PayoffPoint>{{4800, 1}, {4900, 2}, {5100, 3}}),
            (Range{4800, 5100}));
}

TEST(PayoffScaleTest, TicksStepByOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double min;
    double max;
    int count;
    std::vector<double> expected;
  };
  const std::vector<Case> cases{
      {-258.5, 23.5, 6, {-250, -200, -150, -100, -50, 0}},
      {4800, 5200, 7, {4800, 4850, 4900, 4950, 5000, 5050, 5100, 5150, 5200}},
      {0, 1, 5, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {-0.25, 0.25, 5, {-0.2, -0.1, 0, 0.1, 0.2}},
      {12, 88, 4, {20, 40, 60, 80}},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = PayoffScale::Ticks(c.min, c.max, c.count);
    ASSERT_EQ(ticks.size(), c.expected.size()) << c.min << " " << c.max;
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_DOUBLE_EQ(ticks[i], c.expected[i]) << i;
  }
  // A first value of minus zero is written as a plain zero.
  const std::vector<double> from_zero = PayoffScale::Ticks(-0.05, 0.25, 3);
  ASSERT_FALSE(from_zero.empty());
  EXPECT_EQ(from_zero.front(), 0.0);
  EXPECT_FALSE(std::signbit(from_zero.front()));
}

TEST(PayoffScaleTest, TicksYieldNothingOrABoundedListForDegenerateSpans) {
  const double nan = std::nan("");
  for (const auto& [min, max] : std::vector<std::pair<double, double>>{
           {5, 5}, {6, 5}, {nan, 5}, {5, nan}, {-kInf, 5}, {5, kInf}, {-1e308, 1e308}}) {
    EXPECT_TRUE(PayoffScale::Ticks(min, max, 6).empty()) << min << " " << max;
  }
  EXPECT_TRUE(PayoffScale::Ticks(0, 10, 0).empty());
  // A span lost against a huge magnitude: the step no longer moves the value.
  for (const auto& [min, max] : std::vector<std::pair<double, double>>{
           {1e15, 1e15 + 0.001}, {1e300, 1.0000001e300}, {5e-320, 1e-319}}) {
    EXPECT_LE(PayoffScale::Ticks(min, max, 6).size(), 14u) << min;
  }
}

TEST(PayoffScaleTest, ProfitAtPriceInterpolatesAndExtendsTheEnds) {
  const std::vector<PayoffPoint> curve{
      {4900, -200}, {5000, -200}, {5100, 300}, {5100, 400}, {5200, 400}};
  struct Case {
    double price;
    double expected;
  };
  for (const Case& c : {Case{4800, -200}, Case{4950, -200}, Case{5050, 50}, Case{5100, 300},
                        Case{5150, 400}, Case{5300, 400}}) {
    EXPECT_DOUBLE_EQ(PayoffScale::ProfitAtPrice(curve, c.price), c.expected) << c.price;
  }
  // Below the first point the first segment goes on.
  const std::vector<PayoffPoint> sloped{{100, -50}, {110, 50}};
  EXPECT_DOUBLE_EQ(PayoffScale::ProfitAtPrice(sloped, 95), -100);
  EXPECT_DOUBLE_EQ(PayoffScale::ProfitAtPrice(std::vector<PayoffPoint>{{100, 7}}, 50), 7);
  EXPECT_DOUBLE_EQ(PayoffScale::ProfitAtPrice({}, 50), 0);
}

}  // namespace
}  // namespace vc::core
