/*
 * Checks the exposure of option positions, its grouping by underlying, and the profit estimated
 * from greeks for a move in price and volatility. Expected values come from hand arithmetic and
 * from a separate Black-Scholes formula, so an error in the tested code cannot hide in its own
 * reference. Positions without greeks recur throughout: they are counted but add nothing to the
 * sums. The last test covers equality and copying, on which the group comparisons lean.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/options/GreekScenarios.h"
#include "core/options/PortfolioGreeks.h"

namespace vc::core {
namespace {

// A missing set of greeks is passed as nullopt, which differs from greeks that are all zero.
OptionPosition Position(std::string underlying, int32_t quantity,
                        std::optional<OptionGreeks> greeks, double multiplier = 100) {
  OptionPosition position;
  position.Account = "DU1";
  position.Underlying = std::move(underlying);
  position.Quantity = quantity;
  position.Multiplier = multiplier;
  position.Greeks = greeks;
  return position;
}

// Two short calls, as a hand calculation checks them.
const OptionGreeks kShortCallGreeks{.Delta = 0.5,
                                    .Gamma = 0.02,
                                    .Vega = 0.10,
                                    .Theta = -0.05,
                                    .ImpliedVolatility = 0.2,
                                    .UnderlyingPrice = 100,
                                    .OptionPrice = 3.20};

TEST(PortfolioGreeksTest, ExposureOfShortCallsMatchesHandComputedValues) {
  // The scale is -2 contracts x 100 = -200. Delta gives 0.5 x -200 = -100 units, worth -10000 at
  // an underlying price of 100, and the value is 3.20 x -200 = -640. Theta turns positive because
  // the calls are sold.
  const auto exposure = PortfolioGreeks::ExposureOf(Position("SPX", -2, kShortCallGreeks));
  ASSERT_TRUE(exposure);
  EXPECT_DOUBLE_EQ(exposure->DeltaUnits, -100);
  EXPECT_DOUBLE_EQ(exposure->DollarDelta, -10000);
  EXPECT_DOUBLE_EQ(exposure->GammaUnits, -4);
  EXPECT_DOUBLE_EQ(exposure->DollarGamma, -400);
  EXPECT_DOUBLE_EQ(exposure->Vega, -20);
  EXPECT_DOUBLE_EQ(exposure->Theta, 10);
  EXPECT_DOUBLE_EQ(exposure->Value, -640);

  const std::vector<OptionPosition> positions{Position("SPX", -2, kShortCallGreeks)};
  // A 2% move is 2 points at a price of 100. Delta gives -100 x 2 = -200, gamma 0.5 x -4 x 2² = -8
  // and vega -20 x 5 = -100, which add up to -308. Theta takes no part.
  EXPECT_DOUBLE_EQ(GreekScenarios::ProfitAndLoss(positions, 2, 5), -308);
  EXPECT_FALSE(PortfolioGreeks::ExposureOf(Position("SPX", -2, std::nullopt)));
}

// Closed-form Black-Scholes of a call without rates, independent of the code under test.
double NormalCdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

struct BlackScholesCall {
  double Price, Delta, Gamma, VegaPerPoint;
};

BlackScholesCall BlackScholes(double spot, double strike, double sigma, double years) {
  const double root = sigma * std::sqrt(years);
  const double d1 = (std::log(spot / strike) + 0.5 * sigma * sigma * years) / root;
  const double d2 = d1 - root;
  const double density = std::exp(-0.5 * d1 * d1) / std::sqrt(2 * std::numbers::pi);
  return {spot * NormalCdf(d1) - strike * NormalCdf(d2), NormalCdf(d1), density / (spot * root),
          spot * density * std::sqrt(years) / 100};
}

TEST(PortfolioGreeksTest, ProfitAndLossApproximatesExactRepricing) {
  const BlackScholesCall now = BlackScholes(100, 100, 0.20, 1);
  // Pins the reference formula to known figures first; if it were off, the comparisons below would
  // mean nothing.
  ASSERT_NEAR(now.Delta, 0.539828, 1e-6);
  ASSERT_NEAR(now.Gamma, 0.0198476, 1e-7);
  ASSERT_NEAR(now.VegaPerPoint, 0.396953, 1e-6);
  ASSERT_NEAR(now.Price, 7.965567, 1e-6);
  const OptionGreeks greeks{.Delta = now.Delta,
                            .Gamma = now.Gamma,
                            .Vega = now.VegaPerPoint,
                            .ImpliedVolatility = 0.20,
                            .UnderlyingPrice = 100,
                            .OptionPrice = now.Price};
  const std::vector<OptionPosition> positions{Position("SPX", 1, greeks)};

  struct Case {
    double move_percent, volatility_points, spot, sigma, exact, tolerance;
  };
  // The tolerance is a fraction of the exact profit. For the 1% move, delta and gamma give 53.983
  // + 0.992 = 54.975 against 54.970 exact, well within 0.1%. The volatility row is looser because
  // vega alone ignores curvature.
  const Case cases[] = {
      {1, 0, 101, 0.20, 54.970, 0.001},
      {2, 0, 102, 0.20, 111.893, 0.001},
      {0, 5, 100, 0.25, 198.208, 0.002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exact);
    const double exact = (BlackScholes(c.spot, 100, c.sigma, 1).Price - now.Price) * 100;
    ASSERT_NEAR(exact, c.exact, 1e-3);
    const double approximation =
        GreekScenarios::ProfitAndLoss(positions, c.move_percent, c.volatility_points);
    EXPECT_NEAR(approximation, exact, exact * c.tolerance);
  }
}

TEST(PortfolioGreeksTest, ByUnderlyingCountsPositionsWithoutGreeksAndSortsOrdinally) {
  const OptionGreeks greeks{.Delta = 0.25,
                            .Gamma = 0.01,
                            .Vega = 0.2,
                            .Theta = -0.1,
                            .UnderlyingPrice = 50,
                            .OptionPrice = 2};
  const std::vector<OptionPosition> positions{
      Position("spx", 1, greeks),
      Position("SPX", 1, std::nullopt),
      Position("SPX", 2, greeks, 50),
      Position("QQQ", -1, std::nullopt),
      Position("SPX", -1, kShortCallGreeks),
  };
  // Names are compared by character code: upper case sorts before lower case, and "spx" forms a
  // group apart from "SPX".
  const std::vector<UnderlyingExposure> groups = PortfolioGreeks::ByUnderlying(positions);
  ASSERT_EQ(groups.size(), 3u);
  // A group whose positions all lack greeks still appears, with a total left at its defaults.
  EXPECT_EQ(groups[0], (UnderlyingExposure{"QQQ", 1, 1, {}}));
  EXPECT_EQ(groups[1].Underlying, "SPX");
  EXPECT_EQ(groups[1].Positions, 3);
  EXPECT_EQ(groups[1].PositionsWithoutGreeks, 1);
  // 2 x 50 at delta 0.25 and -1 x 100 at delta 0.5.
  EXPECT_DOUBLE_EQ(groups[1].Total.DeltaUnits, 25 - 50);
  // 2 x 50 x 2 = 200 for the bought options and -1 x 100 x 3.20 = -320 for the sold one.
  EXPECT_DOUBLE_EQ(groups[1].Total.Value, 200 - 320);
  EXPECT_EQ(groups[2].Underlying, "spx");
  EXPECT_EQ(groups[2].Total, *PortfolioGreeks::ExposureOf(positions[0]));

  EXPECT_TRUE(PortfolioGreeks::ByUnderlying({}).empty());
  EXPECT_EQ(GreekScenarios::ProfitAndLoss({}, 2, 5), 0);
}

TEST(PortfolioGreeksTest, ProfitAndLossOfNoMoveIsZeroAndVolatilityShiftIsVega) {
  const std::vector<OptionPosition> positions{
      Position("SPX", -2, kShortCallGreeks),
      Position("SPX", 3, std::nullopt),
      Position("NDX", 1, kShortCallGreeks),
  };
  EXPECT_EQ(GreekScenarios::ProfitAndLoss(positions, 0, 0), 0);
  // Summed vega: -20 + 10.
  EXPECT_DOUBLE_EQ(GreekScenarios::ProfitAndLoss(positions, 0, 5), 5 * -10.0);
}

TEST(PortfolioGreeksTest, ValuesCompareNaNAsEqualAndCopyWithGreeks) {
  const OptionGreeks unknown{.Delta = std::nan(""), .ImpliedVolatility = std::nan("")};
  // Plain floating-point comparison would make a value holding NaN unequal to itself, so equality
  // has to treat two NaNs as a match.
  EXPECT_EQ(unknown, unknown);
  const OptionPosition bare = Position("SPX", 1, std::nullopt);
  // WithGreeks returns a changed copy. Clearing the greeks of such a copy must give back the
  // untouched original, which shows that the other fields came across.
  const OptionPosition priced = bare.WithGreeks(unknown);
  EXPECT_EQ(priced.Greeks, unknown);
  EXPECT_EQ(priced.WithGreeks(unknown), priced);
  OptionPosition expected = priced;
  expected.Greeks.reset();
  EXPECT_EQ(expected, bare);
}

}  // namespace
}  // namespace vc::core
