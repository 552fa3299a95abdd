/*
 * Checks how a strategy's legs become one order plan, and how a put credit spread is validated and
 * priced. Build and Check both return a result holding either a plan or a Spanish error text, so
 * the tests confirm validity before they read the plan. Most numbers come from short hand
 * calculations, and the rule tables also fix which error wins when a strategy breaks several
 * rules. Prices are signed from the buyer's side: a positive net is paid and a negative one is
 * received.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <string>
#include <vector>

#include "StrategyLegTestSupport.h"
#include "core/options/OptionOrderPlanner.h"
#include "core/options/PutCreditSpread.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

constexpr OptionRight kCall = OptionRight::Call;
constexpr OptionRight kPut = OptionRight::Put;

// Adds the legs in the order given, which matters because the tests look up plan legs by index.
OptionStrategy StrategyOf(const std::vector<StrategyLeg>& legs) {
  OptionStrategy strategy;
  for (const StrategyLeg& leg : legs) strategy.Add(leg);
  return strategy;
}

TEST(OptionOrderPlannerTest, BuildsPlansInTheSmallestRatio) {
  // The quantities 2 and -4 share the divisor 2, so the plan is 2 contracts of a 1:2 combination.
  // One unit costs 1 x 3.10 - 2 x 1.20 = 0.70 per share.
  const OptionOrderPlanResult ratio =
      OptionOrderPlanner::Build(StrategyOf({Leg(kCall, 50, 2, 3.10), Leg(kCall, 55, -4, 1.20)}));
  ASSERT_TRUE(ratio.IsValid()) << *ratio.Error;
  EXPECT_FALSE(ratio.Error);
  const OptionOrderPlan& plan = *ratio.Plan;
  EXPECT_EQ(plan.Contracts, 2);
  ASSERT_EQ(plan.Legs.size(), 2u);
  // The planned leg keeps its original signed quantity, while the ratio is unsigned and the side
  // is given as text.
  EXPECT_EQ(plan.Legs[0], (OptionOrderLeg{Leg(kCall, 50, 2, 3.10), 1, "BUY"}));
  EXPECT_EQ(plan.Legs[1], (OptionOrderLeg{Leg(kCall, 55, -4, 1.20), 2, "SELL"}));
  EXPECT_NEAR(plan.NaturalNetPerShare, 0.70, 1e-12);
  EXPECT_TRUE(plan.IsCombo());
  EXPECT_EQ(plan.Action(), "BUY");
  EXPECT_EQ(plan.Multiplier(), 100);
  EXPECT_EQ(plan.Underlying(), "SPX");

  // A single sold leg is not a combination, so the side is carried by SELL and the limit is
  // written as a positive price. OrderPrice turns the net -1.50 into 1.50, SignedNetOf turns it
  // back, and Dollars takes the order price: -1.50 x 100 x 1 contract = -150.
  const OptionOrderPlanResult single =
      OptionOrderPlanner::Build(StrategyOf({Leg(kPut, 4900, -1, 1.50, "CBOE")}));
  ASSERT_TRUE(single.IsValid());
  const OptionOrderPlan& sale = *single.Plan;
  EXPECT_FALSE(sale.IsCombo());
  EXPECT_EQ(sale.Action(), "SELL");
  EXPECT_DOUBLE_EQ(sale.NaturalNetPerShare, -1.50);
  EXPECT_DOUBLE_EQ(sale.OrderPrice(-1.50), 1.50);
  EXPECT_DOUBLE_EQ(sale.SignedNetOf(1.50), -1.50);
  EXPECT_DOUBLE_EQ(sale.Dollars(1.50), -150);

  // A combination bringing a credit is bought at a negative limit.
  const OptionOrderPlanResult credit =
      OptionOrderPlanner::Build(StrategyOf({Leg(kPut, 5000, -1, 3.00), Leg(kPut, 4950, 1, 1.00)}));
  // Here -3.00 + 1.00 gives a net of -2.00. The action stays BUY, so the order price has to keep
  // its minus sign, and the dollars are -2.00 x 100 = -200.
  ASSERT_TRUE(credit.IsValid());
  EXPECT_EQ(credit.Plan->Action(), "BUY");
  EXPECT_DOUBLE_EQ(credit.Plan->NaturalNetPerShare, -2.00);
  EXPECT_DOUBLE_EQ(credit.Plan->OrderPrice(-2.00), -2.00);
  EXPECT_DOUBLE_EQ(credit.Plan->SignedNetOf(-2.00), -2.00);
  EXPECT_DOUBLE_EQ(credit.Plan->Dollars(-2.00), -200);
}

TEST(OptionOrderPlannerTest, RulesRunInOrder) {
  // Breaks three rules at once: currency, exchange and a missing price. The expected text names
  // the currency group, which shows that this rule runs before the other two.
  auto other_currency = Leg(kCall, 5100, -1, std::nullopt, "CBOE");
  other_currency.Currency = "EUR";
  auto other_multiplier = Leg(kCall, 5100, -1, 1.0);
  other_multiplier.Multiplier = 10;
  // NaN is unequal even to itself, so a lone leg with this multiplier fails the same-kind rule
  // once it is compared with the first leg, which is itself.
  auto nan_multiplier = Leg(kCall, 5000, 1, 1.0);
  nan_multiplier.Multiplier = std::nan("");
  auto other_type = Leg(kCall, 5100, -1, 1.0);
  other_type.SecType = "FOP";
  const std::string same_kind =
      "Todas las patas deben ser del mismo subyacente, tipo, divisa y multiplicador";
  const std::string no_price = "Falta el precio de alguna pata: IBKR aun no ha enviado cotizacion";
  struct Case {
    std::string name;
    std::vector<StrategyLeg> legs;
    int32_t max;
    std::optional<std::string> error;
  };
  // The maximum applies to units after reduction, not to leg quantities. +12 and -12 reduce to 12
  // units of 1:1 and exceed 10, while +12 and -6 reduce to 6 units of 2:1 and pass. The five-leg
  // row also lacks prices, so its error shows that the leg count is checked before them.
  const Case cases[] = {
      {"empty", {}, 10, "La estrategia esta vacia"},
      {"five legs even without prices",
       {Leg(kCall, 1, 1, std::nullopt), Leg(kCall, 2, 1, 1.0), Leg(kCall, 3, 1, std::nullopt),
        Leg(kCall, 4, 1, 1.0), Leg(kCall, 5, 1, std::nullopt)},
       10,
       "Una orden admite como mucho 4 patas"},
      {"currency before exchange and price",
       {Leg(kCall, 5000, 1, 1.0), other_currency},
       10,
       same_kind},
      {"multiplier", {Leg(kCall, 5000, 1, 1.0), other_multiplier}, 10, same_kind},
      {"security type", {Leg(kCall, 5000, 1, 1.0), other_type}, 10, same_kind},
      {"a NaN multiplier differs from itself", {nan_multiplier}, 10, same_kind},
      {"exchange of a combination",
       {Leg(kCall, 5000, 1, 1.0), Leg(kCall, 5100, -1, 1.0, "CBOE")},
       10,
       "Todas las patas del combinado deben cotizar en la misma bolsa"},
      {"a single leg on any exchange", {Leg(kCall, 5000, 1, 1.0, "ISE")}, 10, std::nullopt},
      {"price", {Leg(kCall, 5000, 1, 1.0), Leg(kCall, 5100, -1, std::nullopt)}, 10, no_price},
      {"+12 and -12 over the default",
       {Leg(kCall, 5000, 12, 1.0), Leg(kCall, 5100, -12, 0.5)},
       OptionOrderPlanner::DefaultMaxContracts,
       "Cantidad no permitida: el maximo por orden es 10"},
      {"+12 and -6 are 6 units",
       {Leg(kCall, 5000, 12, 1.0), Leg(kCall, 5100, -6, 0.5)},
       OptionOrderPlanner::DefaultMaxContracts,
       std::nullopt},
      {"another maximum",
       {Leg(kCall, 5000, 3, 1.0)},
       2,
       "Cantidad no permitida: el maximo por orden es 2"},
      {"calendar and diagonal pass",
       {Leg(kCall, 5000, 1, 1.0),
        [] {
          // Right, strike and expiry may differ between the legs of one order; the same-kind rule
          // covers underlying, type, currency and multiplier.
          auto later = Leg(kPut, 5100, -1, 2.0);
          later.Expiry = "20260116";
          later.TradingClass = "SPX";
          return later;
        }()},
       10,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionOrderPlanResult result = OptionOrderPlanner::Build(StrategyOf(c.legs), c.max);
    EXPECT_EQ(result.Error, c.error);
    EXPECT_EQ(result.IsValid(), !c.error);
  }
  // The table shows that this strategy is accepted; this pins the unit count itself at 6.
  const OptionOrderPlanResult six =
      OptionOrderPlanner::Build(StrategyOf({Leg(kCall, 5000, 12, 1.0), Leg(kCall, 5100, -6, 0.5)}));
  EXPECT_EQ(six.Plan->Contracts, 6);
}

TEST(OptionOrderPlannerTest, SnapsToTheTickOfThePrice) {
  struct Case {
    double price, snapped;
  };
  // The tick is 0.01 below a magnitude of 3 and 0.05 from 3 upwards, so 3.03 goes to 3.05 and 3.02
  // to 3.00. Halves move away from zero on both sides: 2.995 becomes 3.00 and -0.005 becomes
  // -0.01.
  const Case cases[] = {{2.994, 2.99},  {2.995, 3.00},   {3.03, 3.05}, {3.02, 3.00},
                        {-3.03, -3.05}, {-2.995, -3.00}, {0.004, 0.0}, {-0.005, -0.01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    EXPECT_NEAR(OptionOrderPlanner::Snap(c.price), c.snapped, 1e-12);
  }
  // The tick depends on the absolute price, and exactly 3 already takes the coarser one.
  EXPECT_EQ(OptionOrderPlanner::TickFor(-3), 0.05);
  EXPECT_EQ(OptionOrderPlanner::TickFor(2.999), 0.01);
}

TEST(OptionOrderPlannerTest, GreatestCommonDivisor) {
  struct Case {
    int32_t a, b, gcd;
  };
  // Sold legs bring negative quantities, yet the divisor must come out positive or the ratios
  // would change sign. Zero leaves the other number as the result, and two zeros give 0, which a
  // caller cannot divide by.
  const Case cases[] = {{0, 4, 4}, {4, -6, 2}, {-12, -18, 6}, {7, 5, 1}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(OptionOrderPlanner::Gcd(c.a, c.b), c.gcd);
}

TEST(OptionOrderPlannerTest, LimitsWorseThanNatural) {
  const OptionOrderPlan plan =
      *OptionOrderPlanner::Build(StrategyOf({Leg(kCall, 50, 2, 3.10), Leg(kCall, 55, -4, 1.20)}))
           .Plan;
  // A higher net means paying more or receiving less, so it is worse. A difference of 1e-10 counts
  // as rounding noise, while a full cent does not.
  const double natural = plan.NaturalNetPerShare;
  EXPECT_FALSE(plan.IsWorseThanNatural(natural));
  EXPECT_FALSE(plan.IsWorseThanNatural(natural + 1e-10));
  EXPECT_TRUE(plan.IsWorseThanNatural(natural + 0.01));
  EXPECT_FALSE(plan.IsWorseThanNatural(natural - 0.01));
}

TEST(OptionOrderPlannerTest, DescribesEveryLegInTheUserNumberFormat) {
  auto bought = Leg(kCall, 50, 2, 3.0);
  auto sold = Leg(kCall, 55, -2, 1.0);
  // Goes through pointers so that the changes reach the two legs themselves and not copies in the
  // list.
  for (StrategyLeg* leg : {&bought, &sold}) {
    leg->Underlying = "X";
    leg->Expiry = "E";
  }
  const OptionOrderPlan spread = *OptionOrderPlanner::Build(StrategyOf({bought, sold})).Plan;
  // Must be in place before Describe runs, because the strike is written in the current locale:
  // 4987.5 reads 4987,5 in Spanish.
  const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  EXPECT_EQ(spread.Describe(), "compra 2 X E 50C / vende 2 X E 55C");
  const OptionOrderPlan put =
      *OptionOrderPlanner::Build(StrategyOf({Leg(kPut, 4987.5, -3, 1.0)})).Plan;
  EXPECT_EQ(put.Describe(), "vende 3 SPX 20251219 4987,5P");
}

TEST(PutCreditSpreadTest, ComputesTheSpread) {
  // The bought put is added first on purpose: the roles follow from the sign of the quantity, not
  // from the position. The credit is 3.00 - 1.50 = 1.50 and the width 100 - 95 = 5. With 2
  // contracts of 100, the profit is at most 1.50 x 200 = 300, the loss at most 3.50 x 200 = 700,
  // and the break-even is 100 - 1.50 = 98.50.
  const PutCreditSpreadCheck check =
      PutCreditSpread::Check(StrategyOf({Leg(kPut, 95, 2, 1.50), Leg(kPut, 100, -2, 3.00)}));
  ASSERT_TRUE(check.IsValid()) << *check.Error;
  const PutCreditSpreadPlan& spread = *check.Plan;
  EXPECT_EQ(spread.ShortPut, Leg(kPut, 100, -2, 3.00));
  EXPECT_EQ(spread.LongPut, Leg(kPut, 95, 2, 1.50));
  EXPECT_EQ(spread.Contracts, 2);
  EXPECT_DOUBLE_EQ(spread.CreditPerShare, 1.50);
  EXPECT_DOUBLE_EQ(spread.Width(), 5);
  EXPECT_DOUBLE_EQ(spread.MaxProfit(), 300);
  EXPECT_DOUBLE_EQ(spread.MaxLoss(), 700);
  EXPECT_DOUBLE_EQ(spread.BreakEven(), 98.50);

  // The credit is cut down to the tick, never rounded up, so 0.2999 still gives 0.29. An exact
  // 0.29 must survive as well, although dividing it by the tick in floating point can land just
  // under a whole number and lose one tick.
  for (const double credit : {0.29, 0.2949, 0.2999}) {
    SCOPED_TRACE(credit);
    const PutCreditSpreadPlan plan{.CreditPerShare = credit};
    EXPECT_NEAR(plan.LimitCredit(PutCreditSpread::OptionTick), 0.29, 1e-12);
  }
}

TEST(PutCreditSpreadTest, RulesRunInOrder) {
  auto call = Leg(kCall, 95, 1, 1.0);
  auto other_expiry = Leg(kPut, 95, 1, 1.0);
  other_expiry.Expiry = "20260116";
  auto other_multiplier = Leg(kPut, 95, 1, 1.0);
  other_multiplier.Multiplier = 10;
  const std::string too_many = "Cantidad no permitida: el maximo por orden es 5";
  const std::string no_price = "Falta el precio de alguna pata: IBKR aun no ha enviado cotizacion";
  const std::string no_credit =
      "El spread no da credito con estos precios (venderias por menos de lo que pagas)";
  const std::string past_width =
      "El credito no puede igualar o superar el ancho del spread: precios incoherentes";
  struct Case {
    std::string name;
    std::vector<StrategyLeg> legs;
    std::optional<std::string> error;
  };
  // The rows follow the order of the checks, from the shape of the spread to its size and then its
  // prices. Six contracts with a missing price therefore report the size. A NaN price is present
  // but fails any comparison, so it ends as no credit. A credit of 6.0 - 1.0 = 5 equals the width
  // of 5 and is refused, since such a spread could not lose.
  const Case cases[] = {
      {"one leg",
       {Leg(kPut, 100, -1, 3.0)},
       "Un put spread tiene exactamente dos patas: vende un put y compra otro mas bajo"},
      {"two bought",
       {Leg(kPut, 100, 1, 3.0), Leg(kPut, 95, 1, 1.0)},
       "Hace falta una pata vendida y otra comprada"},
      {"a call", {Leg(kPut, 100, -1, 3.0), call}, "Las dos patas deben ser puts"},
      {"expiry",
       {Leg(kPut, 100, -1, 3.0), other_expiry},
       "Las dos patas deben ser del mismo subyacente, vencimiento y clase"},
      {"multiplier",
       {Leg(kPut, 100, -1, 3.0), other_multiplier},
       "Las dos patas deben ser del mismo subyacente, vencimiento y clase"},
      {"quantities",
       {Leg(kPut, 100, -2, 3.0), Leg(kPut, 95, 1, 1.0)},
       "Las dos patas deben tener la misma cantidad"},
      {"bought put higher",
       {Leg(kPut, 100, -1, 3.0), Leg(kPut, 105, 1, 1.0)},
       "El put vendido debe tener el strike mas alto"},
      {"too many before prices",
       {Leg(kPut, 100, -6, std::nullopt), Leg(kPut, 95, 6, 1.0)},
       too_many},
      {"a price missing", {Leg(kPut, 100, -1, 3.0), Leg(kPut, 95, 1, std::nullopt)}, no_price},
      {"equal prices", {Leg(kPut, 100, -1, 2.0), Leg(kPut, 95, 1, 2.0)}, no_credit},
      {"a NaN price gives no credit",
       {Leg(kPut, 100, -1, std::nan("")), Leg(kPut, 95, 1, 2.0)},
       no_credit},
      {"credit equal to the width", {Leg(kPut, 100, -1, 6.0), Leg(kPut, 95, 1, 1.0)}, past_width},
      {"credit above the width", {Leg(kPut, 100, -1, 7.0), Leg(kPut, 95, 1, 1.0)}, past_width},
      {"five contracts pass", {Leg(kPut, 100, -5, 3.0), Leg(kPut, 95, 5, 1.0)}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PutCreditSpreadCheck check = PutCreditSpread::Check(StrategyOf(c.legs));
    EXPECT_EQ(check.Error, c.error);
    EXPECT_EQ(check.IsValid(), !c.error);
  }
}

}  // namespace
}  // namespace vc::core
