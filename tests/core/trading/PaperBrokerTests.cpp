/*
 * Exercises a simulated broker that keeps one net position and a list of working orders, and moves
 * only when it is given a quote. PlaceOrder stores an order; OnQuote fills those the quote
 * reaches, updates average and realized points, then resizes or removes the exits that remain.
 * CloseAll and BreakEven act on the same state directly. Results are in points times contracts,
 * with no money value. Ids count up from 1 for each broker, which the expected lists rely on.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/trading/PaperBroker.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;

// What is left working: (id, side, kind, price, quantity, protective) in placement order.
struct Working {
  int32_t id;
  Side side;
  OrderKind kind;
  double price;
  int32_t quantity;
  bool protective;
  // Compares prices exactly, which works because the expected ones are multiples of 0.25 and have
  // an exact binary form.
  bool operator==(const Working&) const = default;
};

std::vector<Working> WorkingOrders(const PaperBroker& broker) {
  std::vector<Working> working;
  for (const Order& o : broker.Orders()) {
    working.push_back({o.OrderId, o.Side, o.Kind, o.Price, o.Quantity, o.IsProtective});
  }
  return working;
}

// A broker holding a position opened by a market order at 100.
PaperBroker OpenedAt100(Side side, int32_t quantity) {
  // The opening order takes id 1, so the first order a test adds has id 2.
  PaperBroker broker(kTick);
  broker.PlaceOrder(side, OrderKind::Market, 0, quantity);
  // Bid and ask are both 100, so a buy and a sell open at the same price. EXPECT, because a fatal
  // assertion cannot be used in a function that returns a value.
  EXPECT_EQ(broker.OnQuote(100, 100).size(), 1u);
  return broker;
}

// Buys look at the ask and sells at the bid. A limit fills once that side is at its price or
// better, a stop once it is there or worse, and both fill at the quote rather than at their own
// price: a buy limit at 100 with the ask at 99.75 pays 99.75. The last row shows the quote snapped
// to the tick first, as 100.0999999 becomes 100.1 and touches.
TEST(PaperBrokerTest, FillPriceTable) {
  struct Case {
    std::string name;
    Side side;
    OrderKind kind;
    double price;
    double bid;
    double ask;
    std::optional<double> fill;
    // Last and with a default, so only the row that needs another grid names it.
    double tick = kTick;
  };
  const Case cases[] = {
      {"buy limit touched", Side::Buy, OrderKind::Limit, 100, 99.75, 100.00, 100.00},
      {"buy limit gapped through fills at the better ask", Side::Buy, OrderKind::Limit, 100, 99.50,
       99.75, 99.75},
      {"buy limit not reached", Side::Buy, OrderKind::Limit, 100, 100.00, 100.25, std::nullopt},
      {"sell limit gapped through fills at the better bid", Side::Sell, OrderKind::Limit, 100,
       100.50, 100.75, 100.50},
      {"sell limit not reached", Side::Sell, OrderKind::Limit, 100, 99.75, 100.00, std::nullopt},
      {"sell stop jumped fills at the worse bid", Side::Sell, OrderKind::Stop, 100, 99.00, 99.25,
       99.00},
      {"sell stop not reached", Side::Sell, OrderKind::Stop, 100, 100.25, 100.50, std::nullopt},
      {"buy stop jumped fills at the worse ask", Side::Buy, OrderKind::Stop, 100, 100.50, 100.75,
       100.75},
      {"buy stop touched", Side::Buy, OrderKind::Stop, 100, 99.75, 100.00, 100.00},
      {"buy stop not reached", Side::Buy, OrderKind::Stop, 100, 99.50, 99.75, std::nullopt},
      {"buy market at the ask", Side::Buy, OrderKind::Market, 0, 99.75, 100.00, 100.00},
      {"sell market at the bid", Side::Sell, OrderKind::Market, 0, 99.75, 100.00, 99.75},
      {"a quote off the grid by noise still touches", Side::Sell, OrderKind::Limit, 100.1,
       100.0999999, 100.2, 100.1, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaperBroker broker(c.tick);
    const Order order(1, c.side, c.kind, c.price, 1);
    EXPECT_EQ(broker.FillPrice(order, c.bid, c.ask), c.fill);
  }
}

// Either side alone leaves the order waiting, and the two halves do not add up to one quote. The
// full quote then fills the buy at its ask, 100.25.
TEST(PaperBrokerTest, MarketOrderWaitsForAFullQuote) {
  PaperBroker broker(kTick);
  broker.PlaceOrder(Side::Buy, OrderKind::Market, 0, 1);
  EXPECT_TRUE(broker.OnQuote(99.75, std::nullopt).empty());
  EXPECT_TRUE(broker.OnQuote(std::nullopt, 100).empty());
  EXPECT_EQ(broker.Orders().size(), 1u);
  const std::vector<Fill> fills = broker.OnQuote(99.75, 100.25);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Price, 100.25);
  EXPECT_EQ(broker.Position(), 1);
  EXPECT_TRUE(broker.Orders().empty());
}

// Each entry point has to turn NaN into a missing side itself. The waiting sell needs the bid,
// which is NaN here; a fill at that price would spoil the realized points for good.
TEST(PaperBrokerTest, AQuoteSideThatIsNotANumberIsMissing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PaperBroker broker = OpenedAt100(Side::Buy, 2);
  broker.PlaceOrder(Side::Sell, OrderKind::Market, 0, 2);
  EXPECT_TRUE(broker.OnQuote(nan, 100.25).empty());
  // nullopt is a refusal, so the position and the waiting order are still there below.
  EXPECT_EQ(broker.CloseAll(nan, 100.25), std::nullopt);
  EXPECT_EQ(broker.BreakEven(nan, 100.25, 0), BreakEvenResult::NoQuote);
  EXPECT_EQ(broker.OpenPoints(100, nan), std::nullopt);
  EXPECT_EQ(broker.Position(), 2);
  EXPECT_EQ(broker.RealizedPoints(), 0);
  EXPECT_EQ(broker.Orders().size(), 1u);
}

TEST(PaperBrokerTest, TargetFillRemovesTheProtectiveStop) {
  PaperBroker broker = OpenedAt100(Side::Buy, 2);
  // PlaceOrder returns a reference to the stored order, so setting the flag here changes the
  // broker's own copy.
  broker.PlaceOrder(Side::Sell, OrderKind::Stop, 98, 2).IsProtective = true;
  broker.PlaceOrder(Side::Sell, OrderKind::Limit, 103, 2);
  const std::vector<Fill> fills = broker.OnQuote(103, 103.25);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Order.Kind, OrderKind::Limit);
  EXPECT_TRUE(broker.IsFlat());
  // 3 points from 100 to 103 on 2 contracts. The stop goes with the position; left behind, it
  // could later open a short.
  EXPECT_EQ(broker.RealizedPoints(), 6);
  EXPECT_TRUE(broker.Orders().empty());
}

TEST(PaperBrokerTest, AddOnResizesTargetAndProtectiveStop) {
  PaperBroker broker = OpenedAt100(Side::Buy, 1);
  broker.PlaceOrder(Side::Sell, OrderKind::Limit, 104, 1);                    // id 2
  broker.PlaceOrder(Side::Sell, OrderKind::Stop, 98, 1).IsProtective = true;  // id 3
  broker.PlaceOrder(Side::Sell, OrderKind::Limit, 106, 3);                    // id 4, larger: stays
  broker.PlaceOrder(Side::Buy, OrderKind::Limit, 101, 1);                     // id 5, the add-on
  ASSERT_EQ(broker.OnQuote(100.75, 101).size(), 1u);
  EXPECT_EQ(broker.Position(), 2);
  // One contract at 100 and one at 101 average 100.5.
  EXPECT_EQ(broker.AveragePrice(), 100.5);
  // Exits that covered the old size of 1 follow the position up to 2. The order for 3 was already
  // larger and keeps its size, so growing never reduces an exit.
  EXPECT_EQ(WorkingOrders(broker), (std::vector<Working>{
                                       {2, Side::Sell, OrderKind::Limit, 104, 2, false},
                                       {3, Side::Sell, OrderKind::Stop, 98, 2, true},
                                       {4, Side::Sell, OrderKind::Limit, 106, 3, false},
                                   }));
  // A partial exit shrinks the others down to the position.
  broker.PlaceOrder(Side::Sell, OrderKind::Market, 0, 1);  // id 6
  ASSERT_EQ(broker.OnQuote(101, 101.25).size(), 1u);
  // Now 1 contract is left and it caps them all: the order that had stayed at 3 drops to 1 as
  // well, so no exit could reverse the position.
  EXPECT_EQ(WorkingOrders(broker), (std::vector<Working>{
                                       {2, Side::Sell, OrderKind::Limit, 104, 1, false},
                                       {3, Side::Sell, OrderKind::Stop, 98, 1, true},
                                       {4, Side::Sell, OrderKind::Limit, 106, 1, false},
                                   }));
}

// Closing removes what is left on the closing side, even a sell meant as a new entry, since the
// broker does not tell it from an exit. The buy at 95 is on the other side and survives.
TEST(PaperBrokerTest, LeftoverExitSideEntryIsRemovedWhenThePositionCloses) {
  PaperBroker broker = OpenedAt100(Side::Buy, 1);
  broker.PlaceOrder(Side::Sell, OrderKind::Limit, 110, 1);  // a pending sell entry far away
  broker.PlaceOrder(Side::Buy, OrderKind::Limit, 95, 1);    // a buy entry below stays
  broker.PlaceOrder(Side::Sell, OrderKind::Market, 0, 1);
  ASSERT_EQ(broker.OnQuote(101, 101.25).size(), 1u);
  EXPECT_TRUE(broker.IsFlat());
  EXPECT_EQ(WorkingOrders(broker),
            (std::vector<Working>{{3, Side::Buy, OrderKind::Limit, 95, 1, false}}));
}

// The bid of 97.75 is below both stops. The first one placed sells all 2, for -2.25 times 2, or
// -4.5; the second must not fill on the same quote, or it would leave a short of 2.
TEST(PaperBrokerTest, ExitsTriggeredByOneGapCloseThePositionOnce) {
  PaperBroker broker = OpenedAt100(Side::Buy, 2);
  broker.PlaceOrder(Side::Sell, OrderKind::Stop, 99, 2).IsProtective = true;
  broker.PlaceOrder(Side::Sell, OrderKind::Stop, 98.5, 2);
  const std::vector<Fill> fills = broker.OnQuote(97.75, 98);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Order.OrderId, 2);
  EXPECT_EQ(fills[0].Order.Quantity, 2);
  EXPECT_EQ(fills[0].Price, 97.75);
  EXPECT_TRUE(broker.IsFlat());
  EXPECT_EQ(broker.RealizedPoints(), -4.5);
  EXPECT_TRUE(broker.Orders().empty());
}

// Both stops are reached at the ask of 102. The first buys 1, leaving a short of 2, so the second
// is cut from 3 to 2. Together that is -2 points times 3, or -6.
TEST(PaperBrokerTest, SecondExitOfAGapTakesOnlyWhatIsLeft) {
  PaperBroker broker = OpenedAt100(Side::Sell, 3);
  broker.PlaceOrder(Side::Buy, OrderKind::Stop, 101, 1);                        // id 2
  broker.PlaceOrder(Side::Buy, OrderKind::Stop, 101.5, 3).IsProtective = true;  // id 3
  const std::vector<Fill> fills = broker.OnQuote(101.75, 102);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].Order.OrderId, 2);
  EXPECT_EQ(fills[0].Order.Quantity, 1);
  EXPECT_EQ(fills[1].Order.OrderId, 3);
  EXPECT_EQ(fills[1].Order.Quantity, 2);
  EXPECT_TRUE(broker.IsFlat());
  EXPECT_EQ(broker.RealizedPoints(), -6);
}

// The buy stop fills at 110.25, and the first target sells at 110 on the same quote. The second
// target was placed before there was a position, yet it has to go when that closes, so repeating
// the quote does nothing.
TEST(PaperBrokerTest, PositionOpenedAndClosedOnOneQuoteLeavesNoExitBehind) {
  PaperBroker broker(kTick);
  broker.PlaceOrder(Side::Buy, OrderKind::Stop, 109, 1);    // entry
  broker.PlaceOrder(Side::Sell, OrderKind::Limit, 110, 1);  // two targets
  broker.PlaceOrder(Side::Sell, OrderKind::Limit, 110, 1);
  EXPECT_EQ(broker.OnQuote(110, 110.25).size(), 2u);
  EXPECT_TRUE(broker.IsFlat());
  EXPECT_TRUE(broker.Orders().empty());
  EXPECT_TRUE(broker.OnQuote(110, 110.25).empty());
  EXPECT_TRUE(broker.IsFlat());
}

// A single order is not cut to the position as in a gap with several exits: 1 held less 3 sold
// leaves -2.
TEST(PaperBrokerTest, OneOrderLargerThanThePositionStillReversesIt) {
  PaperBroker broker = OpenedAt100(Side::Buy, 1);
  broker.PlaceOrder(Side::Sell, OrderKind::Market, 0, 3);
  const std::vector<Fill> fills = broker.OnQuote(100.25, 100.5);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Order.Quantity, 3);
  EXPECT_EQ(broker.Position(), -2);
}

// The result has two kinds of nothing: nullopt means refused for want of a quote, an empty list
// means there was no position to close.
TEST(PaperBrokerTest, CloseAll) {
  {
    SCOPED_TRACE("flat without a quote: orders removed");
    PaperBroker broker(kTick);
    broker.PlaceOrder(Side::Buy, OrderKind::Limit, 95, 1);
    // A flat broker needs no price, so the missing quote is no obstacle to cancelling.
    const auto fills = broker.CloseAll(std::nullopt, std::nullopt);
    ASSERT_TRUE(fills.has_value());
    EXPECT_TRUE(fills->empty());
    EXPECT_TRUE(broker.Orders().empty());
  }
  {
    SCOPED_TRACE("open without an ask: refused, orders kept");
    PaperBroker broker = OpenedAt100(Side::Buy, 2);
    broker.PlaceOrder(Side::Sell, OrderKind::Limit, 104, 2);
    // The bid would be enough to price this sell, but both sides are required. The refusal comes
    // before anything is cancelled, so the target stays.
    EXPECT_FALSE(broker.CloseAll(101, std::nullopt).has_value());
    EXPECT_EQ(broker.Orders().size(), 1u);
    EXPECT_EQ(broker.Position(), 2);
  }
  {
    SCOPED_TRACE("short closed at the ask with a fill of its own");
    PaperBroker broker = OpenedAt100(Side::Sell, 2);
    broker.PlaceOrder(Side::Buy, OrderKind::Stop, 104, 2);
    const auto fills = broker.CloseAll(98.75, 99);
    ASSERT_TRUE(fills.has_value());
    ASSERT_EQ(fills->size(), 1u);
    EXPECT_EQ((*fills)[0].Order.Side, Side::Buy);
    EXPECT_EQ((*fills)[0].Order.Kind, OrderKind::Market);
    EXPECT_EQ((*fills)[0].Order.Quantity, 2);
    // Closing creates a market order with the next id, after 1 for the opening and 2 for the stop.
    // Buying back at 99 earns 1 point on 2 contracts.
    EXPECT_EQ((*fills)[0].Order.OrderId, 3);
    EXPECT_EQ((*fills)[0].Price, 99);
    EXPECT_TRUE(broker.IsFlat());
    EXPECT_EQ(broker.RealizedPoints(), 2);
    EXPECT_TRUE(broker.Orders().empty());
  }
}

TEST(PaperBrokerTest, BreakEvenPlacesOrMovesTheProtectiveStop) {
  PaperBroker broker = OpenedAt100(Side::Buy, 2);
  EXPECT_EQ(broker.BreakEven(101, 101.25, 1), BreakEvenResult::Applied);
  EXPECT_EQ(WorkingOrders(broker),
            (std::vector<Working>{{2, Side::Sell, OrderKind::Stop, 100.25, 2, true}}));
  EXPECT_EQ(broker.BreakEven(101, 101.25, 1), BreakEvenResult::AlreadyProtected);

  PaperBroker other = OpenedAt100(Side::Sell, 1);
  other.PlaceOrder(Side::Buy, OrderKind::Stop, 102, 3);
  // The short already has a stop, so that one moves instead of a second being added: 100 - 2 ×
  // 0.25 is 99.5. It keeps id 2 and its flag, and its quantity drops from 3 to the 1 held.
  EXPECT_EQ(other.BreakEven(98, 98.25, 2), BreakEvenResult::Applied);
  EXPECT_EQ(WorkingOrders(other),
            (std::vector<Working>{{2, Side::Buy, OrderKind::Stop, 99.5, 1, false}}));
  EXPECT_EQ(other.BreakEven(std::nullopt, 98.25, 2), BreakEvenResult::NoQuote);
}

// Follows one broker through placing, changing, cancelling and filling, so the steps depend on
// each other. Refused orders use up no id, which is why the first accepted one gets 1.
TEST(PaperBrokerTest, PlacementRulesAndOpenPoints) {
  PaperBroker broker(kTick);
  try {
    broker.PlaceOrder(Side::Buy, OrderKind::Limit, 100, 0);
    FAIL() << "a quantity of 0 must be refused";
  } catch (const ArgumentOutOfRangeError& error) {
    EXPECT_STREQ(error.what(), "La cantidad debe ser positiva");
  }
  // A stop at no price would sit at 0, where a buy stop fills at once.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(broker.PlaceOrder(Side::Buy, OrderKind::Stop, nan, 1), ArgumentOutOfRangeError);
  EXPECT_TRUE(broker.Orders().empty());
  const Order& order = broker.PlaceOrder(Side::Buy, OrderKind::Limit, 100.1, 1);
  EXPECT_EQ(order.OrderId, 1);
  // Prices snap to the nearest tick: 100.1 is 400.4 ticks, so 400, or 100.00. The change to 99.9
  // is 399.6 ticks and lands there too.
  EXPECT_EQ(order.Price, 100.0);
  EXPECT_TRUE(broker.ModifyOrder(1, 99.9));
  EXPECT_EQ(broker.Orders()[0].Price, 100.0);
  // Refused before the order is touched, so the old price stands. An unknown id, by contrast, is
  // no error and just returns false.
  EXPECT_THROW(broker.ModifyOrder(1, nan), ArgumentOutOfRangeError);
  EXPECT_EQ(broker.Orders()[0].Price, 100.0);
  EXPECT_FALSE(broker.ModifyOrder(7, 99));
  EXPECT_TRUE(broker.CancelOrder(1));
  EXPECT_FALSE(broker.CancelOrder(1));
  // A cancelled id is not given out again.
  EXPECT_EQ(broker.PlaceOrder(Side::Buy, OrderKind::Market, 0, 2).OrderId, 2);

  // The broker is still flat, as the market order has not seen a quote.
  EXPECT_EQ(broker.OpenPoints(100, 100.25), std::nullopt);
  broker.OnQuote(100, 100.25);
  EXPECT_EQ(broker.OpenPoints(101, std::nullopt), std::nullopt);
  // Bought at 100.25 and valued at the bid of 101: 0.75 times 2 is 1.5. The line above shows that
  // the ask is needed as well, although it does not enter the sum.
  EXPECT_EQ(broker.OpenPoints(101, 101.25), 1.5);
  PaperBroker short_broker = OpenedAt100(Side::Sell, 2);
  // A short is valued at the ask: 100 less 99, times 2.
  EXPECT_EQ(short_broker.OpenPoints(98.75, 99), 2);
}

}  // namespace
}  // namespace vc::core
