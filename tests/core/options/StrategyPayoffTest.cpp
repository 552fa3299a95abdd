/*
 * Covers the path from a single option leg to the payoff of a whole strategy. The leg tests fix
 * key, premium and market price; OptionStrategy merges legs by that key and sums their premiums;
 * StrategyPayoff works out profit, summary, break-evens and curve from a list of legs. Keys
 * contain the strike in the current locale, so tests that compare written keys or reuse one across
 * steps pin the locale with LocaleGuard.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <string>
#include <vector>

#include "StrategyLegTestSupport.h"
#include "core/options/OptionStrategy.h"
#include "core/options/StrategyPayoff.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

constexpr OptionRight kCall = OptionRight::Call;
constexpr OptionRight kPut = OptionRight::Put;
// Stands for an absent amount when comparing summaries.
constexpr double kNone = 1e300;

TEST(StrategyLegTest, KeyWritesTheStrikeInTheUserNumberFormat) {
  const StrategyLeg leg = Leg(kPut, 5012.123456, 1, 3.5);
  {
    // Key reads the locale at the time of the call and rounds the strike to four decimals, so
    // 5012.123456 becomes 5012,1235 under Spanish rules. The block ends this guard before the next
    // one sets its own locale.
    const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(leg.Key(), "SPX|SPXW|20251219|Put|5012,1235");
  }
  const test::LocaleGuard invariant(QLocale::c());
  // The quantity is not in the key, which is what lets purchases and sales of one option merge.
  EXPECT_EQ(Leg(kCall, 5000, -2, 1.0).Key(), "SPX|SPXW|20251219|Call|5000");
  EXPECT_EQ(leg.Premium(), 350);
  EXPECT_EQ(Leg(kCall, 5000, -2, std::nullopt).Premium(), std::nullopt);
  // Plain comparison of doubles makes NaN unequal to itself; leg equality has to treat two NaN
  // prices as the same.
  EXPECT_EQ(Leg(kCall, 5000, 1, std::nan("")), Leg(kCall, 5000, 1, std::nan("")));
}

TEST(StrategyLegTest, MarketPriceTakesBidForSalesAndAskForPurchases) {
  const ChainQuoteView quote{.Bid = 1.20, .Ask = 1.30};
  EXPECT_EQ(StrategyLegPricing::MarketPrice(-1, quote), 1.20);
  // Quantity 0 counts as a sale. Below, a missing ask yields no price rather than falling back to
  // the bid.
  EXPECT_EQ(StrategyLegPricing::MarketPrice(0, quote), 1.20);
  EXPECT_EQ(StrategyLegPricing::MarketPrice(2, quote), 1.30);
  EXPECT_EQ(StrategyLegPricing::MarketPrice(2, ChainQuoteView{.Bid = 1.20}), std::nullopt);
  EXPECT_EQ(StrategyLegPricing::MarketPrice(-1, std::nullopt), std::nullopt);
}

TEST(OptionStrategyTest, MergesLegsByKey) {
  const test::LocaleGuard invariant(QLocale::c());
  // Every step but Add acts on this key and ignores its own leg. It is taken after the guard is
  // set, so that it is written in the same locale as the keys of the strategy.
  const std::string key = Leg(kCall, 5000, 1, 2.0).Key();
  struct Step {
    enum Kind { Add, SetQuantity, SetPrice, Remove } kind;
    StrategyLeg leg;
    int32_t quantity = 0;
    std::optional<double> price;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
    std::vector<StrategyLeg> legs;
  };
  // Quantities add up and the newest given price wins without averaging: 1 at 2.0 plus 2 at 2.5
  // gives 3 at 2.5. A sum of 0, as in 3 - 3, removes the leg. A merged leg keeps its place in the
  // list and its first exchange.
  const Case cases[] = {
      {"+1 then +2 is one leg of +3",
       {{Step::Add, Leg(kCall, 5000, 1, 2.0)}, {Step::Add, Leg(kCall, 5000, 2, 2.5)}},
       {Leg(kCall, 5000, 3, 2.5)}},
      {"adding the opposite removes it",
       {{Step::Add, Leg(kCall, 5000, 3, 2.0)}, {Step::Add, Leg(kCall, 5000, -3, 2.0)}},
       {}},
      {"an unpriced leg keeps the old price",
       {{Step::Add, Leg(kCall, 5000, 1, 2.0)}, {Step::Add, Leg(kCall, 5000, 1, std::nullopt)}},
       {Leg(kCall, 5000, 2, 2.0)}},
      {"legs on other exchanges merge, keeping the first one's",
       {{Step::Add, Leg(kCall, 5000, 1, 2.0, "CBOE")}, {Step::Add, Leg(kCall, 5000, 1, 2.2)}},
       {Leg(kCall, 5000, 2, 2.2, "CBOE")}},
      {"a new leg of quantity 0 is ignored", {{Step::Add, Leg(kPut, 4900, 0, 1.0)}}, {}},
      {"other keys append in order",
       {{Step::Add, Leg(kCall, 5000, 1, 2.0)},
        {Step::Add, Leg(kPut, 5000, -1, 3.0)},
        {Step::Add, Leg(kCall, 5000, 1, 2.0)}},
       {Leg(kCall, 5000, 2, 2.0), Leg(kPut, 5000, -1, 3.0)}},
      {"quantity 0 removes",
       {{Step::Add, Leg(kCall, 5000, 1, 2.0)}, {Step::SetQuantity, {}, 0}},
       {}},
      {"quantity replaced with its sign",
       {{Step::Add, Leg(kCall, 5000, 1, 2.0)}, {Step::SetQuantity, {}, -4}},
       {Leg(kCall, 5000, -4, 2.0)}},
      {"a none price changes nothing",
       {{Step::Add, Leg(kCall, 5000, 1, 2.0)}, {Step::SetPrice, {}, 0, std::nullopt}},
       {Leg(kCall, 5000, 1, 2.0)}},
      {"a price replaces",
       {{Step::Add, Leg(kCall, 5000, 1, 2.0)}, {Step::SetPrice, {}, 0, 2.4}},
       {Leg(kCall, 5000, 1, 2.4)}},
      {"unknown keys do nothing",
       {{Step::Add, Leg(kPut, 4000, 1, 2.0)},
        {Step::SetQuantity, {}, 0},
        {Step::SetPrice, {}, 0, 9.0},
        {Step::Remove}},
       {Leg(kPut, 4000, 1, 2.0)}},
      {"remove", {{Step::Add, Leg(kCall, 5000, 1, 2.0)}, {Step::Remove}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionStrategy strategy;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::Add:
          strategy.Add(step.leg);
          break;
        case Step::SetQuantity:
          strategy.SetQuantity(key, step.quantity);
          break;
        case Step::SetPrice:
          strategy.SetPrice(key, step.price);
          break;
        case Step::Remove:
          strategy.Remove(key);
          break;
      }
    }
    EXPECT_EQ(strategy.Legs(), c.legs);
  }
}

TEST(OptionStrategyTest, SumsPremiumsAndFindsUnpricedLegs) {
  OptionStrategy strategy;
  strategy.Add(Leg(kCall, 5000, 2, 3.0));
  strategy.Add(Leg(kCall, 5050, -1, 1.5));
  EXPECT_DOUBLE_EQ(strategy.NetPremium(), 600 - 150);
  EXPECT_FALSE(strategy.HasUnpricedLegs());
  strategy.Add(Leg(kPut, 4900, 1, std::nullopt));
  // An unpriced leg adds nothing to the sum, so the total alone does not reveal it;
  // HasUnpricedLegs does.
  EXPECT_DOUBLE_EQ(strategy.NetPremium(), 450);
  EXPECT_TRUE(strategy.HasUnpricedLegs());
  // The key holds no price, so a freshly built leg finds the stored one.
  EXPECT_EQ(strategy.Remove(Leg(kPut, 4900, 1, std::nullopt).Key()), 1);
  strategy.Clear();
  EXPECT_TRUE(strategy.Legs().empty());
}

TEST(StrategyPayoffTest, ProfitAtExpiry) {
  const std::vector<StrategyLeg> long_call{Leg(kCall, 100, 1, 5.0)};
  const std::vector<StrategyLeg> put_spread{Leg(kPut, 100, -1, 3.0), Leg(kPut, 95, 1, 1.5)};
  struct Case {
    const std::vector<StrategyLeg>* legs;
    double price, profit;
  };
  // Profit is the value at expiry minus the net premium. For the spread at price 0 the value is
  // (95 - 100) x 100 = -500, and the 150 received brings it to -350; at 98.5 the sold put costs
  // exactly those 150.
  const Case cases[] = {
      {&long_call, 90, -500},  {&long_call, 100, -500}, {&long_call, 105, 0},
      {&long_call, 110, 500},  {&put_spread, 0, -350},  {&put_spread, 98.5, 0},
      {&put_spread, 120, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    EXPECT_DOUBLE_EQ(StrategyPayoff::ProfitAt(*c.legs, c.price), c.profit);
  }
}

TEST(StrategyPayoffTest, Summaries) {
  struct Case {
    std::string name;
    std::vector<StrategyLeg> legs;
    PayoffSummary summary;
  };
  // MaxLoss is the lowest result and can be positive: with the unpriced put, prices above 100
  // still leave the 100 received. The short put does worst at price 0, with -10000 + 200 = -9800.
  // An unlimited side leaves its amount absent.
  const Case cases[] = {
      {"no legs", {}, {}},
      {"long call",
       {Leg(kCall, 100, 1, 5.0)},
       {.MaxLoss = -500, .UnlimitedProfit = true, .BreakEvens = {105}, .NetPremium = 500}},
      {"short put",
       {Leg(kPut, 100, -1, 2.0)},
       {.MaxProfit = 200, .MaxLoss = -9800, .BreakEvens = {98}, .NetPremium = -200}},
      {"short call",
       {Leg(kCall, 100, -1, 5.0)},
       {.MaxProfit = 500, .UnlimitedLoss = true, .BreakEvens = {105}, .NetPremium = -500}},
      {"call bought at 0: flat zero, no break-even",
       {Leg(kCall, 100, 1, 0.0)},
       {.MaxLoss = 0, .UnlimitedProfit = true, .BreakEvens = {}, .NetPremium = 0}},
      // Zero within 1e-9 at 100 and, by interpolation from 95, within 1e-7 of it.
      {"break-even at a strike and by interpolation listed once",
       {Leg(kPut, 95, 1, 0.0), Leg(kPut, 100, -1, 5e-12)},
       {.MaxProfit = 0, .MaxLoss = -500, .BreakEvens = {100}, .NetPremium = -5e-10}},
      {"unpriced legs count as bought at 0",
       {Leg(kPut, 100, 1, std::nullopt), Leg(kPut, 90, -1, 1.0)},
       {.MaxProfit = 1100, .MaxLoss = 100, .BreakEvens = {}, .NetPremium = -100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PayoffSummary summary = StrategyPayoff::Summary(c.legs);
    EXPECT_EQ(summary.UnlimitedProfit, c.summary.UnlimitedProfit);
    EXPECT_EQ(summary.UnlimitedLoss, c.summary.UnlimitedLoss);
    // An absent amount becomes kNone, so absent matches absent, while absent against a real number
    // misses by about 1e300.
    EXPECT_NEAR(summary.MaxProfit.value_or(kNone), c.summary.MaxProfit.value_or(kNone), 1e-9);
    EXPECT_NEAR(summary.MaxLoss.value_or(kNone), c.summary.MaxLoss.value_or(kNone), 1e-9);
    ASSERT_EQ(summary.BreakEvens.size(), c.summary.BreakEvens.size()) << ToString(summary);
    for (size_t i = 0; i < summary.BreakEvens.size(); ++i) {
      EXPECT_NEAR(summary.BreakEvens[i], c.summary.BreakEvens[i], 1e-9);
    }
    // Tighter than the rest, because one case expects -5e-10, which a tolerance of 1e-9 could not
    // tell from 0.
    EXPECT_NEAR(summary.NetPremium, c.summary.NetPremium, 1e-12);
  }
  // Above the highest strike puts are worthless, so a strategy of puts alone ends flat.
  EXPECT_EQ(StrategyPayoff::UpperSlope(std::vector{Leg(kPut, 100, -1, 2.0)}), 0);
}

TEST(StrategyPayoffTest, BreakEvensFromKeyPrices) {
  struct Case {
    std::string name;
    std::vector<double> prices, profits;
    double slope;
    std::vector<double> break_evens;
  };
  // Between key prices the crossing is interpolated: 100 x 100 / 400 = 25. Beyond the last one the
  // slope is money per point: 100 + 500 / 100 = 105, and 100 + 100 / 10 = 110. A profit of 5e-10
  // counts as zero, and the interpolated price just below 100 is then the same break-even, not a
  // second one.
  const Case cases[] = {
      {"sign change interpolated", {0, 100}, {-100, 300}, 0, {25}},
      {"exact zero at a key price", {0, 50, 100}, {-100, 0, 100}, 0, {50}},
      {"exact zero at price 0 is none", {0, 100}, {0, -100}, 0, {}},
      {"flat stretch at zero is none", {0, 50, 100}, {-5, 0, 0}, 0, {}},
      {"crossing above the last key price", {0, 100}, {-500, -500}, 100, {105}},
      {"interpolated within 1e-7 of an exact zero", {0, 100}, {-100, 5e-10}, 0, {100}},
      {"interpolated and above the last", {0, 100}, {-100, 100}, -10, {50, 110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> found = StrategyPayoff::BreakEvens(c.prices, c.profits, c.slope);
    // Stops the test on a different size, since the loop indexes both lists.
    ASSERT_EQ(found.size(), c.break_evens.size());
    for (size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], c.break_evens[i], 1e-9);
  }
}

TEST(StrategyPayoffTest, CurveHasTheVerticesAndNeverGoesBelowZero) {
  const std::vector<StrategyLeg> long_call{Leg(kCall, 100, 1, 5.0)};
  // The ends lie 5 % of the spot outside the outermost points: 100 - 5 = 95, and the break-even
  // 105 + 5 = 110. Strike and spot are both 100 and give one point.
  const std::vector<PayoffPoint> expected{{95, -500}, {100, -500}, {105, 0}, {110, 500}};
  const std::vector<PayoffPoint> curve = StrategyPayoff::Curve(long_call, 100);
  ASSERT_EQ(curve.size(), expected.size());
  for (size_t i = 0; i < curve.size(); ++i) {
    EXPECT_DOUBLE_EQ(curve[i].Price, expected[i].Price);
    EXPECT_DOUBLE_EQ(curve[i].Profit, expected[i].Profit);
  }

  const std::vector<StrategyLeg> cheap_put{Leg(kPut, 2, -1, 0.5)};
  const std::vector<PayoffPoint> low = StrategyPayoff::Curve(cheap_put, 40);
  ASSERT_FALSE(low.empty());
  // The break-even of 1.5 less a margin of 2 would be -0.5, so the curve is cut at 0.
  EXPECT_EQ(low.front().Price, 0);
  EXPECT_DOUBLE_EQ(low.back().Price, 42);  // the spot plus 5 % of it
  EXPECT_TRUE(StrategyPayoff::Curve({}, 100).empty());
}

}  // namespace
}  // namespace vc::core
