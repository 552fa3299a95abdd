/*
 * Checks the rules that tell whether cancelling an order would leave an open position without a
 * stop, and whether an order is in the working list. Both look the order id up in a trading
 * snapshot and answer false when there is none.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/trading/Order.h"
#include "core/trading/OrderEntryRules.h"
#include "core/trading/TradingSnapshot.h"

namespace vc::core {
namespace {

// The snapshot shares an immutable order list, so the vector is moved into a const shared one.
TradingSnapshot Holding(int32_t position, std::vector<Order> orders) {
  return {position, 5000, 0, std::make_shared<const std::vector<Order>>(std::move(orders))};
}

// A stop counts when it would close the position: a sell for a long, a buy for a short. It must
// also be the last such stop, so with two of them either can go. The buy stop is built without the
// extra flag the sell stops have and still counts for the short, so side and kind decide.
TEST(CancelRulesTest, OnlyTheLastStopOnThePositionsExitSideLeavesItUnprotected) {
  const Order sell_stop(1, Side::Sell, OrderKind::Stop, 4990, 1, true);
  const Order second_sell_stop(2, Side::Sell, OrderKind::Stop, 4980, 1, true);
  const Order sell_target(3, Side::Sell, OrderKind::Limit, 5010, 1);
  const Order buy_stop(4, Side::Buy, OrderKind::Stop, 5010, 1);
  struct Case {
    const char* name;
    std::optional<TradingSnapshot> snapshot;
    int32_t order_id;
    bool expected;
  };
  const Case cases[] = {
      {"the long's one stop", Holding(1, {sell_stop, sell_target}), 1, true},
      {"its target", Holding(1, {sell_stop, sell_target}), 3, false},
      {"one of two stops", Holding(2, {sell_stop, second_sell_stop}), 1, false},
      {"a stop that would add to the long", Holding(1, {sell_stop, buy_stop}), 4, false},
      {"the short's one stop", Holding(-1, {buy_stop, sell_target}), 4, true},
      {"a protective stop while flat", Holding(0, {sell_stop}), 1, false},
      {"an order not listed", Holding(1, {sell_stop}), 9, false},
      {"no snapshot", std::nullopt, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OrderEntryRules::IsOnlyProtectiveStop(c.snapshot, c.order_id), c.expected);
  }
  // Any listed order is working, whatever its kind: the target is found by its id.
  EXPECT_TRUE(OrderEntryRules::IsWorking(Holding(1, {sell_stop, sell_target}), 3));
  EXPECT_FALSE(OrderEntryRules::IsWorking(Holding(1, {sell_stop}), 3));
  EXPECT_FALSE(OrderEntryRules::IsWorking(std::nullopt, 3));
}

}  // namespace
}  // namespace vc::core
