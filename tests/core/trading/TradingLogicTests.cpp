/*
 * Pins down the rules that tie working orders to a position: how exit quantities follow its size,
 * what an order would win or lose if filled, which role an order plays, and which orders a click
 * on the chart suggests. The functions under test get all their input as arguments, so the cases
 * need no fixture and no set order. Outcomes are in points multiplied by contracts, not in money.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/trading/TradingLogic.h"

namespace vc::core {
namespace {

Order Limit(int32_t id, Side side, double price, int32_t quantity) {
  return Order(id, side, OrderKind::Limit, price, quantity);
}

Order Stop(int32_t id, Side side, double price, int32_t quantity, bool protective = false) {
  return Order(id, side, OrderKind::Stop, price, quantity, protective);
}

// Reduces each update to order id and new quantity, so a whole result can be compared in one line,
// including its order.
std::vector<std::pair<int32_t, int32_t>> Updates(int32_t before, int32_t after,
                                                 const std::vector<Order>& orders) {
  std::vector<std::pair<int32_t, int32_t>> ids;
  for (const ExitQuantityUpdate& update :
       TradingLogic::ExitQuantityUpdates(before, after, orders)) {
    ids.emplace_back(update.Order.OrderId, update.Quantity);
  }
  return ids;
}

using IdQuantities = std::vector<std::pair<int32_t, int32_t>>;

TEST(ExitQuantityUpdatesTest, ExitsFollowTheSizeOfThePosition) {
  Order external = Limit(5, Side::Sell, 110, 3);
  external.External = true;
  // Each entry isolates one condition. Going from 1 to 2, orders 1 and 3 match the old size; order
  // 6 matches too but is a buy. Going from 3 to 1, order 2 is cut to 1, while order 4 is
  // protective and order 5 external, so both keep their 3.
  const std::vector<Order> long_exits = {
      Limit(1, Side::Sell, 105, 1),
      Limit(2, Side::Sell, 106, 3),
      Stop(3, Side::Sell, 95, 1),
      Stop(4, Side::Sell, 94, 3, true),
      external,
      Limit(6, Side::Buy, 90, 1),
  };
  // Grew: only exits of exactly the old size follow.
  EXPECT_EQ(Updates(1, 2, long_exits), (IdQuantities{{1, 2}, {3, 2}}));
  // Shrank: every own, non-protective exit above the new size.
  EXPECT_EQ(Updates(3, 1, long_exits), (IdQuantities{{2, 1}}));
  // Opened, closed or reversed: nothing.
  EXPECT_TRUE(Updates(2, -1, long_exits).empty());
  EXPECT_TRUE(Updates(0, 2, long_exits).empty());
  EXPECT_TRUE(Updates(2, 0, long_exits).empty());
  // A short's exits are the buys.
  const std::vector<Order> short_exits = {Limit(1, Side::Buy, 95, 2), Limit(2, Side::Sell, 99, 2)};
  // Sizes are compared without their sign: -2 to -3 counts as growth, so the buy of 2 becomes 3.
  // The sell of the same size adds to the short and is left alone.
  EXPECT_EQ(Updates(-2, -3, short_exits), (IdQuantities{{1, 3}}));
}

TEST(OrderOutcomeTest, FlatStopMeasuresAgainstTheNearestOppositeLimit) {
  // The entry is for 2 contracts but the stop covers only 1, so the result is (98 - 100) * 1 = -2.
  const std::vector<Order> orders = {Limit(1, Side::Buy, 100, 2), Stop(2, Side::Sell, 98, 1)};
  EXPECT_EQ(TradingLogic::OrderOutcomePoints(orders[1], 98, orders, 0, 0), -2.0);
  // Nearest entry wins; at equal distance the first one.
  const std::vector<Order> two_entries = {Limit(1, Side::Sell, 100, 1),
                                          Limit(2, Side::Sell, 104, 3), Stop(3, Side::Buy, 102, 2)};
  // Both entries are 2 points from the stop at 102. Against the first it is (100 - 102) * 1 = -2,
  // with the stop's 2 contracts capped at the entry's single one; choosing the second would have
  // given a gain.
  EXPECT_EQ(TradingLogic::OrderOutcomePoints(two_entries[2], 102, two_entries, 0, 0), -2.0);
  // A limit while flat, or a stop with no entry to protect: nothing.
  EXPECT_EQ(TradingLogic::OrderOutcomePoints(orders[0], 100, orders, 0, 0), std::nullopt);
  const std::vector<Order> lone_stop = {Stop(2, Side::Sell, 98, 1)};
  EXPECT_EQ(TradingLogic::OrderOutcomePoints(lone_stop[0], 98, lone_stop, 0, 0), std::nullopt);
}

TEST(OrderOutcomeTest, ExitsOfAPosition) {
  // With 2 contracts long at 100, reaching 104 means 102 was filled first, so the farther target
  // shows 2 + 4 = 6. The stop asks for 5 contracts but can close only 2: -2 * 2 = -4.
  const std::vector<Order> orders = {Limit(1, Side::Sell, 102, 1), Limit(2, Side::Sell, 104, 1),
                                     Stop(3, Side::Sell, 98, 5), Limit(4, Side::Buy, 97, 1)};
  // Targets add up in the order the market reaches them.
  EXPECT_EQ(TradingLogic::OrderOutcomePoints(orders[1], 104, orders, 2, 100), 6.0);
  EXPECT_EQ(TradingLogic::OrderOutcomePoints(orders[0], 102, orders, 2, 100), 2.0);
  // A stop is limited to the position.
  EXPECT_EQ(TradingLogic::OrderOutcomePoints(orders[2], 98, orders, 2, 100), -4.0);
  // An order that adds: nothing.
  EXPECT_EQ(TradingLogic::OrderOutcomePoints(orders[3], 97, orders, 2, 100), std::nullopt);
  // A short's target.
  const std::vector<Order> short_orders = {Limit(1, Side::Buy, 48, 1)};
  EXPECT_EQ(TradingLogic::OrderOutcomePoints(short_orders[0], 48, short_orders, -1, 50), 2.0);
}

TEST(ExitRoleTest, RolesFollowThePosition) {
  const Order sell_stop = Stop(1, Side::Sell, 98, 1);
  const Order sell_limit = Limit(2, Side::Sell, 102, 1);
  const Order buy_limit = Limit(3, Side::Buy, 97, 1);
  const Order protective = Stop(4, Side::Sell, 98, 1, true);
  EXPECT_EQ(TradingLogic::ExitRoleOf(sell_stop, 1), ExitRole::Stop);
  EXPECT_EQ(TradingLogic::ExitRoleOf(sell_limit, 1), ExitRole::Target);
  EXPECT_EQ(TradingLogic::ExitRoleOf(buy_limit, 1), std::nullopt);
  EXPECT_EQ(TradingLogic::ExitRoleOf(buy_limit, -1), ExitRole::Target);
  EXPECT_EQ(TradingLogic::ExitRoleOf(sell_stop, 0), std::nullopt);
  // A protective stop keeps its role while flat, when an ordinary sell stop has none.
  EXPECT_EQ(TradingLogic::ExitRoleOf(protective, 0), ExitRole::Stop);
}

TEST(OrderSuggestionsTest, ClickAboveOrBelowTheMarket) {
  using S = SuggestedOrder;
  EXPECT_EQ(OrderSuggestions::For(101, 100),
            (std::vector<S>{{OrderKind::Stop, Side::Buy}, {OrderKind::Limit, Side::Sell}}));
  // SuggestedOrdersFor must agree with OrderSuggestions::For. The buy is listed first on either
  // side of the market, and a click exactly at the market suggests nothing.
  EXPECT_EQ(TradingLogic::SuggestedOrdersFor(99, 100),
            (std::vector<S>{{OrderKind::Limit, Side::Buy}, {OrderKind::Stop, Side::Sell}}));
  EXPECT_TRUE(OrderSuggestions::For(100, 100).empty());
  EXPECT_EQ(OrderSuggestions::SideFor(Side::Sell, 101, 100), OrderKind::Limit);
  EXPECT_EQ(OrderSuggestions::SideFor(Side::Sell, 99, 100), OrderKind::Stop);
  EXPECT_EQ(OrderSuggestions::SideFor(Side::Buy, 100, 100), std::nullopt);
}

}  // namespace
}  // namespace vc::core
