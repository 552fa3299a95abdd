/*
 * Checks the decision whether a position's stop can be moved to break-even, and which orders that
 * would move. The target price is the average entry rounded to the tick grid, plus the offset in
 * the direction of profit. The position, the quote and the stops on the exit side then decide
 * between a plan to apply and a reason not to.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/trading/BreakEvenPlanner.h"

namespace vc::core {
namespace {

// The sixth constructor argument is fixed to false, so the cases vary just the one that marks an
// order as belonging to another client.
Order Stop(int32_t id, Side side, double price, int32_t quantity, bool external = false) {
  return Order(id, side, OrderKind::Stop, price, quantity, false, external);
}

struct BreakEvenCase {
  std::string name;
  int32_t position;
  double average;
  std::vector<Order> orders;
  std::optional<double> bid;
  std::optional<double> ask;
  double tick_size;
  int32_t offset;
  BreakEvenResult result;
  double stop_price;
  std::vector<int32_t> ids_to_move;
};

// In the first two cases 100.10 / 0.25 = 400.4 rounds to 400 ticks, or 100.00, and one tick of
// offset gives 100.25. A bid of 100.25 leaves no room, a bid of 100.50 does. In the short case the
// stop at 49.75 is already better than 50, so order 1 alone is moved.
TEST(BreakEvenPlannerTest, Plans) {
  using R = BreakEvenResult;
  // clang-format off
  const BreakEvenCase cases[] = {
      // name, position, average, orders, bid, ask, tick, offset, result, stop, ids to move
      {"entry rounds to the tick; stop at the bid would fill at once",
       1, 100.10, {}, 100.25, 100.50, 0.25, 1, R::PriceBeyondEntry, 0, {}},
      {"entry rounds to the tick; room below the bid",
       1, 100.10, {}, 100.50, 100.75, 0.25, 1, R::Applied, 100.25, {}},
      {"short: only the stop above break-even moves",
       -2, 50, {Stop(1, Side::Buy, 51, 2), Stop(2, Side::Buy, 49.75, 2)},
       49.25, 49.5, 0.25, 0, R::Applied, 50, {1}},
      {"the only stop is another client's",
       1, 100, {Stop(1, Side::Sell, 99, 1, true)}, 101, 101.25, 0.25, 0, R::ExternalStop, 0, {}},
      {"own stop already at break-even",
       1, 100, {Stop(1, Side::Sell, 99, 1, true), Stop(2, Side::Sell, 100, 1)},
       101, 101.25, 0.25, 0, R::AlreadyProtected, 0, {}},
      {"no bid", 1, 100, {}, std::nullopt, 101, 0.25, 0, R::NoQuote, 0, {}},
      {"flat is tested before the quote",
       0, 0, {}, std::nullopt, std::nullopt, 0.25, 0, R::NoPosition, 0, {}},
      {"long with no stop at all (a buy stop is no exit)",
       2, 100, {Stop(1, Side::Buy, 103, 1)}, 101, 101.25, 0.25, 0, R::Applied, 100, {}},
  };
  // clang-format on
  for (const BreakEvenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BreakEvenPlan plan = BreakEvenPlanner::PlanBreakEven(c.position, c.average, c.orders,
                                                               c.bid, c.ask, c.tick_size, c.offset);
    EXPECT_EQ(plan.Result, c.result);
    EXPECT_DOUBLE_EQ(plan.StopPrice, c.stop_price);
    // The pointer tells the outcomes apart: an applied plan has a list even when it is empty, as
    // when there is no stop yet, while the other results leave it null.
    EXPECT_EQ(plan.StopsToMove != nullptr, c.result == BreakEvenResult::Applied);
    std::vector<int32_t> ids;
    for (const Order& order : plan.StopsToMoveOrEmpty()) ids.push_back(order.OrderId);
    EXPECT_EQ(ids, c.ids_to_move);
  }
}

TEST(BreakEvenPlannerTest, ComparesPricesOnTheTickGrid) {
  // 0.7 - 0.4 lies just below 0.3 in binary: on the grid it is the break-even price itself.
  const std::vector<Order> orders = {Stop(1, Side::Sell, 0.7 - 0.4, 1)};
  // A direct comparison would find the sell stop slightly below 0.3 and plan a move of no ticks at
  // all.
  const BreakEvenPlan plan = BreakEvenPlanner::PlanBreakEven(1, 0.3, orders, 0.5, 0.6, 0.1, 0);
  EXPECT_EQ(plan.Result, BreakEvenResult::AlreadyProtected);
}

}  // namespace
}  // namespace vc::core
