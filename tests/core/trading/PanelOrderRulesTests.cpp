/*
 * Covers the rules a panel applies around placing an order: which quote side prices it, what the
 * user is told, how many exits a position still needs and where a break-even trigger may sit. Most
 * checks are tables run against pure functions. The exit budget is the exception: it keeps state,
 * so one object serves the plans of a case in turn and each Take sees what earlier ones used up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/trading/Bracket.h"
#include "core/trading/BracketHelpers.h"
#include "core/trading/BreakEvenArming.h"
#include "core/trading/ExitBudget.h"
#include "core/trading/Order.h"
#include "core/trading/OrderEntryRules.h"
#include "core/trading/OrderEntryTexts.h"

namespace vc::core {
namespace {

// The quote is bid 5012.00 and ask 5012.25. An aggressive buy pays the ask, a passive one waits at
// the bid, and sells mirror this.
TEST(OrderEntryRulesTest, LimitsTakeTheOtherSideWhenAggressiveAndJoinTheirOwnOtherwise) {
  struct Case {
    Side side;
    bool aggressive;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {Side::Buy, true, 5012.25},    // "Buy ASK"
      {Side::Buy, false, 5012.0},    // "Buy BID"
      {Side::Sell, true, 5012.0},    // "Sell BID"
      {Side::Sell, false, 5012.25},  // "Sell ASK"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.side)) + (c.aggressive ? " aggressive" : " passive"));
    EXPECT_EQ(OrderEntryRules::LimitPrice(c.side, c.aggressive, 5012.0, 5012.25), c.expected);
  }
  // The side that would give the price is missing, so there is no price; the other side is not
  // used in its place.
  EXPECT_EQ(OrderEntryRules::LimitPrice(Side::Buy, true, 5012.0, std::nullopt), std::nullopt);
  EXPECT_EQ(OrderEntryRules::MarketReferencePrice(Side::Sell, std::nullopt, 5012.25), std::nullopt);
  // A buy is measured by the ask alone, so the missing bid does no harm.
  EXPECT_EQ(OrderEntryRules::MarketReferencePrice(Side::Buy, std::nullopt, 5012.25), 5012.25);
}

// Prices carry two decimals even when whole, as in 5020.00. The closing question shows a plus sign
// for a long and drops the position part when it is 0.
TEST(OrderEntryTextsTest, TextsUseFixedPricesAndTheSignedPosition) {
  EXPECT_EQ(OrderEntryTexts::LimitSent(Side::Buy, 1, 5012.25), "Buy limit 1 @ 5012.25 enviada");
  EXPECT_EQ(OrderEntryTexts::MarketSent(Side::Sell, 2), "Sell a mercado 2 enviada");
  EXPECT_EQ(OrderEntryTexts::ChartOrderSent(Side::Buy, OrderKind::Stop, 1, 5020),
            "Buy Stop 1 @ 5020.00 enviada");
  EXPECT_EQ(OrderEntryTexts::CloseAllQuestion(-3),
            "Se cerrará a mercado la posición (-3) y se cancelarán las órdenes pendientes.");
  EXPECT_EQ(OrderEntryTexts::CloseAllQuestion(2),
            "Se cerrará a mercado la posición (+2) y se cancelarán las órdenes pendientes.");
  EXPECT_EQ(OrderEntryTexts::CloseAllQuestion(0), "Se cancelarán las órdenes pendientes.");
}

// A plan for one contract entered by a limit at 5000. Either exit may be left out with nullopt.
Bracket Plan(Side side, std::optional<double> stop, std::optional<double> target) {
  return Bracket(side, 1, stop, target, OrderKind::Limit, 5000, std::nullopt, 0);
}

// Stops and targets are counted separately, each up to the size of the position. With 2 held, a
// listed stop for 1 and a target for 1, a new plan gets 1 of each. Only exits on the closing side
// count, and not those of another client.
TEST(ExitBudgetTest, ExitsOfPlansDueTogetherNeverExceedThePosition) {
  using Exits = std::vector<ExitOrder>;
  struct Case {
    const char* name;
    // Signed: negative is a short, whose exits are buys.
    int32_t position;
    std::vector<Order> orders;
    std::vector<Bracket> plans;
    // One list per plan, in the order the plans are taken; an empty list means nothing was left
    // for that plan.
    std::vector<Exits> expected;
    // Exits already sent but not yet among the orders. They use up the budget too: 2 held less 1
    // on its way leaves 1.
    Exits unlisted = {};
  };
  const Bracket buy = Plan(Side::Buy, 4995, 5010);
  const Bracket sell = Plan(Side::Sell, 5005, 4990);
  const Case cases[] = {
      {"two entries filled by one quote",
       2,
       {},
       {buy, buy},
       {{{4995, Side::Sell, OrderKind::Stop, 2}, {5010, Side::Sell, OrderKind::Limit, 2}}, {}}},
      {"an entry filled into a protected position",
       2,
       {Order(1, Side::Sell, OrderKind::Stop, 4990, 1, true),
        Order(2, Side::Sell, OrderKind::Limit, 5020, 1)},
       {buy},
       {{{4995, Side::Sell, OrderKind::Stop, 1}, {5010, Side::Sell, OrderKind::Limit, 1}}}},
      {"another client's orders and orders adding to the position protect nothing",
       1,
       {Order(1, Side::Sell, OrderKind::Stop, 4990, 1, false, /*external=*/true),
        Order(2, Side::Buy, OrderKind::Limit, 4980, 1)},
       {buy},
       {{{4995, Side::Sell, OrderKind::Stop, 1}, {5010, Side::Sell, OrderKind::Limit, 1}}}},
      {"a short with its stop in place gets only a target",
       -3,
       {Order(1, Side::Buy, OrderKind::Stop, 5010, 3, true)},
       {sell},
       {{{4990, Side::Buy, OrderKind::Limit, 3}}}},
      {"a plan without stop places only its target",
       1,
       {},
       {Plan(Side::Buy, std::nullopt, 5010)},
       {{{5010, Side::Sell, OrderKind::Limit, 1}}}},
      {"the exits of an earlier fill are on their way, not listed yet",
       2,
       {},
       {buy},
       {{{4995, Side::Sell, OrderKind::Stop, 1}, {5010, Side::Sell, OrderKind::Limit, 1}}},
       {{4994, Side::Sell, OrderKind::Stop, 1}, {5011, Side::Sell, OrderKind::Limit, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made once per case, outside the loop. With two plans on a position of 2, the first Take uses
    // all 2, although its plan is for 1, and the second gets nothing; a new budget for each plan
    // would hand out 4.
    ExitBudget budget(c.position, c.orders, c.unlisted);
    for (size_t i = 0; i < c.plans.size(); ++i) EXPECT_EQ(budget.Take(c.plans[i]), c.expected[i]);
  }
}

// The trigger must lie at least the offset plus one tick from the entry. With offset 2 that is 3
// ticks of 0.25, or 0.75, so 5000.25 moves to 5000.75 with a message. The sell at 4999.25 is
// exactly 3 ticks away and stays, without one.
TEST(BreakEvenArmingTest, APlanTriggerTooCloseToTheEntryMovesAndSaysHowFarItMustBe) {
  EXPECT_EQ(
      BreakEvenArming::ForPlanLeg(Side::Buy, 5000, 5000.25, 2, 0.25),
      (BreakEvenArming::PlanTrigger{
          5000.75, "El BE no puede quedar a menos de 3 ticks de la entrada (offset 2 + 1 tick)"}));
  EXPECT_EQ(BreakEvenArming::ForPlanLeg(Side::Sell, 5000, 4999.25, 2, 0.25),
            (BreakEvenArming::PlanTrigger{4999.25, std::nullopt}));
}

// The average is 5000 and the offset 1, so the least distance is 2 ticks, or 0.50. A price on the
// wrong side, or right at the average, arms nothing and returns just the reason. One on the right
// side but too near is moved: the short's 4999.75 becomes 4999.50 and is armed with a warning.
TEST(BreakEvenArmingTest, APositionTriggerMustLieInItsFavour) {
  struct Case {
    const char* name;
    int32_t position;
    double price;
    BreakEvenArming::PositionTrigger expected;
  };
  const std::string against =
      "El BE debe estar a favor de la entrada: por encima en compras, por debajo en ventas";
  const Case cases[] = {
      {"long below", 2, 4999.75, {std::nullopt, against}},
      {"long at the average", 2, 5000, {std::nullopt, against}},
      {"short above", -1, 5000.5, {std::nullopt, against}},
      {"long far enough",
       2,
       5003.5,
       {BreakEvenWatch{Side::Buy, 5003.5, 1, false}, "BE armado en 5003.50"}},
      {"short too close",
       -1,
       4999.75,
       {BreakEvenWatch{Side::Sell, 4999.5, 1, false},
        "El BE no puede quedar a menos de 2 ticks de la entrada (offset 1 + 1 tick)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BreakEvenArming::ForPosition(c.position, 5000, c.price, 1, 0.25), c.expected);
  }
}

}  // namespace
}  // namespace vc::core
