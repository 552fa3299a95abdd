/*
 * Checks dragging of order and exit lines on the chart. Start, MoveTo and Release turn a drag into
 * an order move or a plan leg move, or into nothing when the price did not really change. The
 * dropped price stays provisional, so the line holds its place until ClearConfirmed finds it in
 * the trading state or it times out. The fixture owns the state and a hand-moved clock, so each
 * test decides when an answer arrives.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "VelmorinCharts.App/chart/TradingLineDrag.h"
#include "core/trading/BracketHelpers.h"

namespace vc::app {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr double kTick = 0.25;

// A working buy limit 7 at 5000 with a planned stop at 4998, and a long position of 1 at 5001
// without exit orders.
class TradingLineDragTest : public ::testing::Test {
 protected:
  // The drag reads the time through this lambda, so advancing now_ is enough to age its
  // provisional prices.
  TradingLineDragTest() : drag_([this] { return now_; }) {
    state_.PositionQuantity = 1;
    state_.AveragePrice = 5001;
    // The order list is shared and const, so tests change an order by putting a whole new list in
    // place.
    state_.Orders = std::make_shared<const std::vector<core::Order>>(
        std::vector<core::Order>{core::Order(7, core::Side::Buy, core::OrderKind::Limit, 5000, 1)});
    // Plans are keyed by the id of their entry order, here 7.
    state_.Plans.emplace(7, core::Bracket(core::Side::Buy, 1, 4998, std::nullopt,
                                          core::OrderKind::Limit, 5000, std::nullopt, 0));
  }

  // Lines as drawn, with the provisional prices laid over the state; Release gets these and so
  // sees the line where it was dropped.
  std::vector<core::TradingLine> Lines() const {
    core::ChartSnapshot snapshot;
    snapshot.Instrument = core::Instruments::Get("ES");
    return state_.Lines(snapshot, &drag_.Provisional());
  }
  // Lines from the state alone. Confirmation must compare against these, since lines with the
  // provisional prices applied would seem to confirm themselves.
  std::vector<core::TradingLine> ConfirmedLines() const {
    core::ChartSnapshot snapshot;
    snapshot.Instrument = core::Instruments::Get("ES");
    return state_.Lines(snapshot, nullptr);
  }
  // One whole drag. An empty result means there is nothing to send.
  std::optional<TradingLineMove> Drop(int64_t id, double price) {
    drag_.Start(id);
    drag_.MoveTo(price);
    return drag_.Release(Lines(), state_, kTick);
  }
  void Confirm() { drag_.ClearConfirmed(ConfirmedLines(), state_, kTick); }

  Clock::time_point now_{};
  TradingLineDrag drag_;
  ChartTradingState state_;
};

const int64_t kStop = core::BracketHelpers::LegLineId(7, "SL");
// Entry id 0 stands for the open position, which has no entry order of its own.
const int64_t kPositionStop = core::BracketHelpers::LegLineId(0, "SL");

TEST_F(TradingLineDragTest, DropsThatChangeNothingSendNothingAndForgetEveryProvisionalPrice) {
  struct Case {
    const char* name;
    int64_t id;
    double price;
  };
  const Case cases[] = {
      {"an order back on its price", 7, 5000},
      {"an order back on its price but for rounding noise", 7, 5000.0000001},
      {"a stop on its planned price", kStop, 4998},
      {"a stop on its entry's price", kStop, 5000},
      {"a position stop on the average price", kPositionStop, 5001},
  };
  for (const Case& c : cases) {
    drag_.ClearAll();
    // Leaves 4997.5 waiting on the stop, so each case also shows that a drop without effect clears
    // prices other than its own.
    ASSERT_TRUE(Drop(kStop, 4997.5).has_value());  // another line waits for its confirmation
    EXPECT_EQ(Drop(c.id, c.price), std::nullopt) << c.name;
    EXPECT_TRUE(drag_.Provisional().empty()) << c.name;
  }
  // Pressed and let go without a move.
  drag_.Start(7);
  // Without MoveTo there is no new price, so a plain click on a line sends nothing.
  EXPECT_EQ(drag_.Release(Lines(), state_, kTick), std::nullopt);
}

TEST_F(TradingLineDragTest, MovesAskForTheLinesKindAndKeepTheDroppedPrice) {
  EXPECT_EQ(Drop(7, 4999.75), TradingLineMove(OrderMove{7, 4999.75}));
  EXPECT_EQ(Drop(kStop, 4997), TradingLineMove(PlanLegMove{7, "SL", 4997}));
  EXPECT_EQ(Drop(kPositionStop, 4999), TradingLineMove(PlanLegMove{0, "SL", 4999}));
  // Sending a move does not clear its price: all three drops wait side by side.
  EXPECT_EQ(drag_.Provisional(),
            (core::ProvisionalPrices{{7, 4999.75}, {kStop, 4997}, {kPositionStop, 4999}}));
}

TEST_F(TradingLineDragTest, ConfirmationDropsWhatTheStateShows) {
  ASSERT_TRUE(Drop(7, 4999.75));
  ASSERT_TRUE(Drop(kStop, 4997));
  ASSERT_TRUE(Drop(kPositionStop, 4999));
  // The order has not moved yet; the plan leg counts as applied; the position's stop still has
  // no order.
  Confirm();
  // The order is still at 5000 in the state, not at the dropped 4999.75, so its price goes on
  // waiting.
  EXPECT_EQ(drag_.Provisional(), (core::ProvisionalPrices{{7, 4999.75}, {kPositionStop, 4999}}));

  state_.Orders = std::make_shared<const std::vector<core::Order>>(std::vector<core::Order>{
      core::Order(7, core::Side::Buy, core::OrderKind::Limit, 4999.75, 1)});
  Confirm();
  EXPECT_EQ(drag_.Provisional(), (core::ProvisionalPrices{{kPositionStop, 4999}}));

  // The stop order arrives.
  state_.Orders = std::make_shared<const std::vector<core::Order>>(std::vector<core::Order>{
      core::Order(9, core::Side::Sell, core::OrderKind::Stop, 4999, 1, true)});
  // The working sell stop now stands at 4999, the price the position's stop was waiting for.
  Confirm();
  EXPECT_TRUE(drag_.Provisional().empty());

  // An order that left the working orders needs no confirmation either.
  ASSERT_TRUE(Drop(9, 4998.5));
  state_.Orders = core::EmptyOrderList();
  // With order 9 gone, no line is left that could ever show 4998.5, so waiting on would be
  // pointless.
  Confirm();
  EXPECT_TRUE(drag_.Provisional().empty());
}

TEST_F(TradingLineDragTest, UnansweredPricesExpireFiveSecondsAfterTheRelease) {
  ASSERT_TRUE(Drop(7, 4999.75));
  now_ += milliseconds(5000);
  Confirm();
  // The order never moves from 5000 here, so only time can clear the price: at exactly 5000 ms it
  // is kept, at 5001 ms it goes.
  EXPECT_EQ(drag_.Provisional().size(), 1u);
  now_ += milliseconds(1);
  Confirm();
  EXPECT_TRUE(drag_.Provisional().empty());
}

TEST_F(TradingLineDragTest, TheDraggedLineSurvivesConfirmationAndClearing) {
  ASSERT_TRUE(Drop(7, 4999.75));
  drag_.Start(kStop);
  drag_.MoveTo(4996);
  now_ += milliseconds(6000);
  // The price of order 7 is 6 s old and expires, while the line still held by the user keeps its
  // price here and through ClearAll.
  Confirm();
  drag_.ClearAll();
  EXPECT_EQ(drag_.Provisional(), (core::ProvisionalPrices{{kStop, 4996}}));
  EXPECT_EQ(drag_.DraggedId(), kStop);
  EXPECT_EQ(drag_.Release(Lines(), state_, kTick), TradingLineMove(PlanLegMove{7, "SL", 4996}));
  // After Release the stop is no longer being dragged, so the same call now clears it.
  drag_.ClearAll();
  EXPECT_TRUE(drag_.Provisional().empty());
}

TEST_F(TradingLineDragTest, PlanIdsBeyondTheThirtyTwoBitLineIdsRoundTrip) {
  constexpr int32_t big = 300'000'000;  // -(big * 10 + 1) needs 64 bits
  state_.Orders = std::make_shared<const std::vector<core::Order>>(std::vector<core::Order>{
      core::Order(big, core::Side::Sell, core::OrderKind::Limit, 5010, 2)});
  state_.Plans.clear();
  state_.Plans.emplace(big, core::Bracket(core::Side::Sell, 2, std::nullopt, 5005,
                                          core::OrderKind::Limit, 5010, std::nullopt, 0));
  const int64_t target = core::BracketHelpers::LegLineId(big, "TP");
  ASSERT_LT(target, -3'000'000'000LL);
  // The line id is -3,000,000,001, below what 32 bits can hold. The move must still name plan
  // 300,000,000 and leg TP, which a shortened id could not give back.
  EXPECT_EQ(Drop(target, 5004), TradingLineMove(PlanLegMove{big, "TP", 5004}));
  EXPECT_EQ(Drop(big, 5011), TradingLineMove(OrderMove{big, 5011}));
}

}  // namespace
}  // namespace vc::app
