/*
 * Pins down the arithmetic of a trade plan: where its stop, target and break-even legs sit, how
 * they follow a fill, and when an exit price can no longer be placed. A plan starts from an entry
 * order and tick distances, is measured again from the real fill, and is then turned into exit
 * orders sized by the position. The break-even part takes the plan's trigger and offset, limits
 * them by the tick rules, and yields a watch that is tested against bid and ask. Most prices are
 * binary fractions such as 98 or 100.25, so exact equality is usable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/trading/Bracket.h"
#include "core/trading/BracketHelpers.h"
#include "core/trading/BreakEvenRules.h"
#include "core/trading/BreakEvenWatch.h"
#include "core/trading/Order.h"

namespace vc::core {
namespace {

using Legs = std::vector<std::string>;

// The id is the negative of plan id times ten plus a leg digit: SL is 1, TP is 2, BE is 3. Plan 7
// with TP gives -(7 * 10 + 2) = -72. The digit starts at 1, so plan 0 still gets a negative id for
// its legs.
TEST(BracketHelpersTest, LegLineIdsRoundTrip) {
  struct Case {
    int32_t plan_id;
    std::string leg;
    int64_t line_id;
  };
  const Case cases[] = {
      {7, "TP", -72},
      {0, "SL", -1},
      {0, "TP", -2},
      {0, "BE", -3},
      // Beyond 214,748,364 the id no longer fits 32 bits.
      {300'000'000, "BE", -3'000'000'003},
      {std::numeric_limits<int32_t>::max(), "SL", -21'474'836'471},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line_id);
    EXPECT_EQ(BracketHelpers::LegLineId(c.plan_id, c.leg), c.line_id);
    // Decoding must give back both parts, so a line id alone is enough to find the plan and leg it
    // belongs to.
    EXPECT_EQ(BracketHelpers::DecodeLegLineId(c.line_id), (LegLineRef{c.leg, c.plan_id}));
  }
}

// -74 and -70 end in digits that belong to no leg, and 5 and 0 are not negative. The minimum int64
// has no positive counterpart, so a plain negation would overflow. The last id ends in a valid 1,
// but its plan number is 2,147,483,648, one more than int32 can hold.
TEST(BracketHelpersTest, IdsThatNameNoLegDecodeToNone) {
  const int64_t ids[] = {-74,
                         -70,
                         5,
                         0,
                         std::numeric_limits<int64_t>::min(),
                         -(static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) * 10 - 1};
  for (int64_t id : ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(BracketHelpers::DecodeLegLineId(id), std::nullopt);
  }
}

TEST(BracketHelpersTest, DefaultBracketPricesTheLegsFromTheEntry) {
  const Order buy(1, Side::Buy, OrderKind::Limit, 100, 2);
  // Distances are in ticks: the stop is 8 * 0.25 = 2 below the entry and the target 16 * 0.25 = 4
  // above it. The last argument is the break-even offset, which is kept even though no break-even
  // trigger is set.
  const Bracket plan = BracketHelpers::DefaultBracket(buy, 0.25, 8, 16, 3);
  EXPECT_EQ(plan.StopPrice(), 98);
  EXPECT_EQ(plan.TargetPrice(), 104);
  EXPECT_EQ(plan.EntrySide(), Side::Buy);
  EXPECT_EQ(plan.Quantity(), 2);
  EXPECT_EQ(plan.EntryKind(), OrderKind::Limit);
  EXPECT_EQ(plan.EntryPrice(), 100);
  EXPECT_EQ(plan.BreakEvenPrice(), std::nullopt);
  EXPECT_EQ(plan.BreakEvenOffsetTicks(), 3);
  EXPECT_TRUE(plan.MatchesEntry(buy));

  // A distance of zero means no leg, and so does a negative one. With the target still present the
  // plan is not empty; it becomes empty when both are missing.
  const Bracket no_stop = BracketHelpers::DefaultBracket(buy, 0.25, 0, 16, 0);
  EXPECT_EQ(no_stop.StopPrice(), std::nullopt);
  EXPECT_FALSE(no_stop.IsEmpty());
  EXPECT_TRUE(BracketHelpers::DefaultBracket(buy, 0.25, 0, -1, 0).IsEmpty());

  const Order sell(2, Side::Sell, OrderKind::Stop, 100, 1);
  // For a sell the signs flip: the stop goes 2 above the entry and the target 4 below.
  const Bracket short_plan = BracketHelpers::DefaultBracket(sell, 0.25, 8, 16, 0);
  EXPECT_EQ(short_plan.StopPrice(), 102);
  EXPECT_EQ(short_plan.TargetPrice(), 96);
  // Ten decimals remove the noise of the tick arithmetic.
  EXPECT_EQ(
      BracketHelpers::DefaultLegPrice(Order(3, Side::Buy, OrderKind::Limit, 0, 1), "TP", 0.1, 3),
      0.3);
}

// Side, kind, price and quantity must agree, while the order id plays no part: the plan has none,
// and order 9 matches. One tick or one contract of difference is enough to refuse.
TEST(BracketTest, MatchesOnlyItsExactEntry) {
  const Bracket plan(Side::Buy, 2, 98, 104, OrderKind::Limit, 100, std::nullopt, 0);
  EXPECT_TRUE(plan.MatchesEntry(Order(9, Side::Buy, OrderKind::Limit, 100, 2)));
  EXPECT_FALSE(plan.MatchesEntry(Order(9, Side::Sell, OrderKind::Limit, 100, 2)));
  EXPECT_FALSE(plan.MatchesEntry(Order(9, Side::Buy, OrderKind::Stop, 100, 2)));
  EXPECT_FALSE(plan.MatchesEntry(Order(9, Side::Buy, OrderKind::Limit, 100.25, 2)));
  EXPECT_FALSE(plan.MatchesEntry(Order(9, Side::Buy, OrderKind::Limit, 100, 1)));
  // A plan that does not know its entry's kind and price matches nothing; the unknown values are
  // not wildcards.
  const Bracket unknown_entry(Side::Buy, 2, 98, 104, std::nullopt, std::nullopt, std::nullopt, 0);
  EXPECT_FALSE(unknown_entry.MatchesEntry(Order(9, Side::Buy, OrderKind::Limit, 100, 2)));
}

TEST(BracketTest, LegsAreSetAndMeasuredByName) {
  Bracket plan(Side::Sell, 2, 102, std::nullopt, OrderKind::Limit, 100, std::nullopt, 0);
  plan.SetPrice("TP", 97);
  plan.SetPrice("BE", 99);
  // Setting a leg to nullopt removes it, and its outcome then has no value rather than being zero.
  plan.SetPrice("SL", std::nullopt);
  EXPECT_EQ(plan.StopPrice(), std::nullopt);
  EXPECT_EQ(plan.TargetPrice(), 97);
  EXPECT_EQ(plan.BreakEvenPrice(), 99);
  EXPECT_EQ(plan.OutcomePoints("TP", 100), 6);  // 3 points in favour of a short, 2 contracts
  EXPECT_EQ(plan.OutcomePoints("SL", 100), std::nullopt);
}

// A leg given in ticks moves with the fill, while a leg set as a price stays where it was put.
// Setting a price drops the tick distance stored for that leg, which is how a dragged target
// escapes the new measurement.
TEST(BracketHelpersTest, LegsGivenInTicksAreMeasuredAgainFromTheFill) {
  // Planned from a buy at 100 with SL 8, TP 16 and BE 4 ticks; the user then moved the target.
  Bracket dragged(Side::Buy, 1, 98, 104, OrderKind::Market, 100, 101, 0);
  dragged.SetLegTicks("SL", 8);
  dragged.SetLegTicks("TP", 16);
  dragged.SetLegTicks("BE", 4);
  dragged.SetPrice("TP", 110);
  EXPECT_EQ(dragged.LegTicks("TP"), std::nullopt);
  // The fill came 1.5 above the planned entry. The stop becomes 101.5 - 8 * 0.25 = 99.5 and the
  // trigger 101.5 + 4 * 0.25 = 102.5; the dragged target stays at 110.
  BracketHelpers::MeasureFromFill(dragged, 101.5, 0.25);
  EXPECT_EQ(dragged.StopPrice(), 99.5);
  EXPECT_EQ(dragged.TargetPrice(), 110);
  EXPECT_EQ(dragged.BreakEvenPrice(), 102.5);

  // A short's average of two fills lies between ticks: its legs go on the grid.
  Bracket short_plan(Side::Sell, 1, 102, 96, OrderKind::Limit, 100, std::nullopt, 0);
  short_plan.SetLegTicks("SL", 8);
  short_plan.SetLegTicks("TP", 16);
  // With a tick of 0.5 the raw stop is 100.375 + 4 = 104.375 and the raw target 100.375 - 8 =
  // 92.375. Neither is on the grid, and the nearest ticks are 104.5 and 92.5.
  BracketHelpers::MeasureFromFill(short_plan, 100.375, 0.5);
  EXPECT_EQ(short_plan.StopPrice(), 104.5);
  EXPECT_EQ(short_plan.TargetPrice(), 92.5);

  // A strategy's legs are prices: they stay.
  Bracket strategy(Side::Buy, 1, 98, 104, OrderKind::Limit, 100, std::nullopt, 0);
  BracketHelpers::MeasureFromFill(strategy, 101, 0.25);
  EXPECT_EQ(strategy.StopPrice(), 98);
  EXPECT_EQ(strategy.TargetPrice(), 104);
}

// Quantity comes from the position, not from the plan: the plan is for 1, the position is 3, and
// both exits are for 3. A short position of -2 gives buy orders for 2. The stop leg becomes a stop
// order and the target a limit order; the break-even trigger at 101 adds no order, and a missing
// stop adds none either.
TEST(BracketHelpersTest, ExitOrdersCloseTheWholePosition) {
  const Bracket long_plan(Side::Buy, 1, 98, 104, OrderKind::Limit, 100, 101, 0);
  EXPECT_EQ(BracketHelpers::ExitOrdersFor(long_plan, 3),
            (std::vector<ExitOrder>{{98, Side::Sell, OrderKind::Stop, 3},
                                    {104, Side::Sell, OrderKind::Limit, 3}}));
  const Bracket short_plan(Side::Sell, 1, std::nullopt, 96, OrderKind::Stop, 100, std::nullopt, 0);
  EXPECT_EQ(BracketHelpers::ExitOrdersFor(short_plan, -2),
            (std::vector<ExitOrder>{{96, Side::Buy, OrderKind::Limit, 2}}));
}

// A long is closed by sells and a short by buys, so orders on the other side cover nothing. On the
// exit side a stop covers SL and a limit covers TP. Missing legs are listed SL first whatever the
// order of the input, and a flat position misses none.
TEST(BracketHelpersTest, MissingExitLegsLookOnlyAtTheExitSide) {
  const Order sell_stop(1, Side::Sell, OrderKind::Stop, 98, 1);
  const Order sell_limit(2, Side::Sell, OrderKind::Limit, 104, 1);
  const Order buy_stop(3, Side::Buy, OrderKind::Stop, 104, 1);
  const Order buy_limit(4, Side::Buy, OrderKind::Limit, 96, 1);
  struct Case {
    int32_t position;
    std::vector<Order> orders;
    Legs legs;
  };
  const Case cases[] = {
      {0, {}, {}},
      {2, {}, {"SL", "TP"}},
      {2, {sell_stop}, {"TP"}},
      {2, {buy_stop, buy_limit}, {"SL", "TP"}},
      {2, {sell_limit, sell_stop}, {}},
      {-1, {buy_limit}, {"SL"}},
      {-1, {buy_stop, sell_stop}, {"TP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " with " << c.orders.size() << " orders");
    EXPECT_EQ(BracketHelpers::MissingExitLegs(c.position, c.orders), c.legs);
  }
}

// A long's exits are compared with the bid and a short's with the ask. A price equal to that quote
// already counts as crossed. For the long, the stop must be below 101 and the target above it; for
// the short, the stop must be above 101.25 and the target below it.
TEST(BracketHelpersTest, CrossedExits) {
  struct Case {
    std::string leg;
    int32_t position;
    double price;
    bool crossed;
  };
  // Bid 101, ask 101.25.
  const Case cases[] = {
      {"SL", 2, 101, true},     {"SL", 2, 100.75, false}, {"SL", 2, 101.5, true},
      {"TP", 2, 101, true},     {"TP", 2, 101.25, false}, {"SL", -1, 101.25, true},
      {"SL", -1, 101.5, false}, {"TP", -1, 101.25, true}, {"TP", -1, 101, false},
      {"TP", -1, 101.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leg << " " << c.position << " @ " << c.price);
    EXPECT_EQ(
        BracketHelpers::CrossedExitReason(c.leg, c.position, c.price, 101, 101.25).has_value(),
        c.crossed);
  }
}

TEST(BracketHelpersTest, CrossedExitTexts) {
  const std::string no_quote =
      "Sin cotizaci\u00f3n: no se puede comprobar que el precio no est\u00e9 ya cruzado, no se "
      "coloca";
  // The quote that matters is the one on the closing side. A long without a bid gets this text
  // although the ask is known, and a short without an ask although the bid is known, so an unknown
  // quote blocks the order instead of letting it pass.
  EXPECT_EQ(BracketHelpers::CrossedExitReason("SL", 2, 99, std::nullopt, 101.25), no_quote);
  EXPECT_EQ(BracketHelpers::CrossedExitReason("SL", -2, 103, 101, std::nullopt), no_quote);
  // Prices are written with at least two decimals and here with up to five: 101 becomes 101.00 and
  // 1.1234567 becomes 1.12346. The closing advice depends on leg and direction: a long's stop and
  // a short's target must be below the market, a short's stop above it.
  EXPECT_EQ(BracketHelpers::CrossedExitReason("SL", 2, 101.25, 101, 101.25),
            "El SL a 101.25 ya est\u00e1 cruzado por el mercado (bid 101.00) y se "
            "ejecutar\u00eda al instante: debe quedar por debajo del precio");
  EXPECT_EQ(BracketHelpers::CrossedExitReason("TP", -1, 1.1234567, 1.1, 1.12345),
            "El TP a 1.12346 ya est\u00e1 cruzado por el mercado (ask 1.12345) y se "
            "ejecutar\u00eda al instante: debe quedar por debajo del precio");
  EXPECT_EQ(BracketHelpers::CrossedExitReason("SL", -1, 5000, 5000.5, 5000.5),
            "El SL a 5000.00 ya est\u00e1 cruzado por el mercado (ask 5000.50) y se "
            "ejecutar\u00eda al instante: debe quedar por encima del precio");
}

// The first argument is the trigger distance and the second the offset, both in ticks. The largest
// offset is the trigger minus one, so 5 allows 4. A trigger of 0 sets no limit, so an offset of 9
// passes. MinTriggerTicks is the inverse: offset 4 needs a trigger of 5.
TEST(BreakEvenRulesTest, OffsetMustStayBelowTheTrigger) {
  EXPECT_EQ(BreakEvenRules::OffsetError(5, 4), std::nullopt);
  EXPECT_EQ(BreakEvenRules::OffsetError(5, 5),
            "El offset m\u00e1ximo es 4 ticks: el BE (5) menos 1 tick");
  EXPECT_EQ(BreakEvenRules::OffsetError(1, 1),
            "El offset m\u00e1ximo es 0 ticks: el BE (1) menos 1 tick");
  EXPECT_EQ(BreakEvenRules::OffsetError(0, 9), std::nullopt);
  EXPECT_EQ(BreakEvenRules::MinTriggerTicks(4), 5);
}

// The distance has no sign. 0.125 / 0.25 = 0.5 gives 1 and 0.625 / 0.25 = 2.5 gives 3, where
// rounding halves to even would give 0 and 2.
TEST(BreakEvenRulesTest, TriggerDistanceRoundsHalvesAwayFromZero) {
  EXPECT_EQ(BreakEvenRules::TriggerDistanceTicks(100, 100.125, 0.25), 1);
  EXPECT_EQ(BreakEvenRules::TriggerDistanceTicks(100, 99.375, 0.25), 3);
  EXPECT_EQ(BreakEvenRules::TriggerDistanceTicks(100, 104, 0.25), 16);
}

// The trigger must lie at least offset + 1 ticks from the entry on the winning side. With offset 2
// that is 3 * 0.25 = 0.75, so a buy at 100 is raised to 100.75 and a sell lowered to 99.25. A
// price exactly at the limit is left alone.
TEST(BreakEvenRulesTest, ClampKeepsTheTriggerBeyondTheStop) {
  EXPECT_EQ(BreakEvenRules::ClampTriggerPrice(Side::Buy, 100, 100.5, 2, 0.25), 100.75);
  EXPECT_EQ(BreakEvenRules::ClampTriggerPrice(Side::Buy, 100, 100.75, 2, 0.25), 100.75);
  EXPECT_EQ(BreakEvenRules::ClampTriggerPrice(Side::Buy, 100, 99, 0, 0.25), 100.25);
  EXPECT_EQ(BreakEvenRules::ClampTriggerPrice(Side::Sell, 100, 99.5, 2, 0.25), 99.25);
  EXPECT_EQ(BreakEvenRules::ClampTriggerPrice(Side::Sell, 100, 99.25, 2, 0.25), 99.25);
  // (0.6 - 0.3) falls just short of 3 * 0.1 in binary: a thousandth of a tick absorbs that.
  EXPECT_EQ(BreakEvenRules::ClampTriggerPrice(Side::Buy, 0.3, 0.6, 2, 0.1), 0.6);
}

// A long's stop sells into the bid and a short's buys at the ask, so the other quote is ignored
// even when it touches the trigger. Equality counts as reached, and a missing quote does not.
TEST(BreakEvenWatchTest, ReachedByTheQuoteTheStopWouldCloseInto) {
  const BreakEvenWatch buy{Side::Buy, 101, 2, true};
  EXPECT_TRUE(buy.IsReached(101, std::nullopt));
  EXPECT_FALSE(buy.IsReached(std::nullopt, 101));
  EXPECT_FALSE(buy.IsReached(100.75, 101));
  const BreakEvenWatch sell{Side::Sell, 99, 2, false};
  EXPECT_TRUE(sell.IsReached(std::nullopt, 98.75));
  EXPECT_FALSE(sell.IsReached(99, std::nullopt));
}

// Without a break-even price there is nothing to watch. WaitsForStop is true when the plan has a
// stop price and turns false once that leg is removed; side, trigger and offset are taken from the
// plan.
TEST(BreakEvenWatchTest, ComesFromAPlanWithATrigger) {
  Bracket plan(Side::Sell, 1, 102, 96, OrderKind::Limit, 100, std::nullopt, 2);
  EXPECT_EQ(BreakEvenWatchFactory::WatchFromPlan(plan), std::nullopt);
  plan.SetBreakEvenPrice(99);
  EXPECT_EQ(BreakEvenWatchFactory::WatchFromPlan(plan), (BreakEvenWatch{Side::Sell, 99, 2, true}));
  plan.SetStopPrice(std::nullopt);
  EXPECT_FALSE(BreakEvenWatchFactory::WatchFromPlan(plan)->WaitsForStop);
  EXPECT_EQ(ToString(BreakEvenWatch{Side::Sell, 99.5, 2, true}),
            "BreakEvenWatch { EntrySide = Sell, TriggerPrice = 99.5, OffsetTicks = 2, "
            "WaitsForStop = True }");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Plain double comparison would make NaN unequal to itself; watch equality treats two NaN
  // triggers as the same.
  EXPECT_EQ((BreakEvenWatch{Side::Buy, nan, 0, false}), (BreakEvenWatch{Side::Buy, nan, 0, false}));
}

}  // namespace
}  // namespace vc::core
