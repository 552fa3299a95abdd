/*
 * Drives a shown chart control through its trading lines and checks what it asks for. A test hands
 * the control a trading snapshot, takes a press point from the line geometry and the current
 * layout, then presses, drags or releases and reads the emitted signals through spies. A drop does
 * not change the order itself: the chart sends a request and holds a provisional price until a
 * later snapshot confirms it or it is cleared. The layout exists only once a frame has been drawn,
 * so the fixture waits for that first.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/chart/RepaintBatcher.h"
#include "app/chart/ChartEngineFixture.h"
#include "core/chart/TradingLineGeometry.h"
#include "core/trading/BracketHelpers.h"

namespace vc::app {
namespace {

using core::TradingLineGeometry::ChipBoxes;
using core::TradingLineGeometry::CloseBox;
using core::TradingLineGeometry::LabelBox;

core::OrderList OrdersOf(std::vector<core::Order> orders) {
  return std::make_shared<const std::vector<core::Order>>(std::move(orders));
}

// A position of 0 means there is no position: such a snapshot yields no position line, and without
// orders it yields no lines at all.
core::TradingSnapshot Snapshot(int32_t position, double average, std::vector<core::Order> orders) {
  core::TradingSnapshot snapshot;
  snapshot.PositionQuantity = position;
  snapshot.AveragePrice = average;
  snapshot.Orders = OrdersOf(std::move(orders));
  return snapshot;
}

// A chart of thirty ES candles between 5000 and 5008, drawn once so that it has a layout.
class ChartControlTradingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = test::EngineWithCandles(30);
    control_.resize(640, 400);
    control_.Attach(engine_);
    control_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control_));
    // A fatal failure in SetUp makes GoogleTest skip the test body. That matters here because
    // Layout() dereferences the optional without checking it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return control_.Layout().has_value(); }, 3000));
  }

  const core::FootprintLayout& Layout() const { return *control_.Layout(); }
  // PriceToTop gives the top edge of the price's row, so half a row is added to reach its middle.
  // With a top of 100 and a row height of 12 the result is 106.
  double YOf(double price) const { return Layout().PriceToTop(price) + Layout().RowHeight / 2; }
  // The line with this key as the control shows it now.
  core::TradingLine LineOf(int64_t key) const {
    for (const core::TradingLine& line : control_.CurrentTradingLines()) {
      if (line.Key() == key) return line;
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so a default line is still
    // returned to the caller.
    ADD_FAILURE() << "no line " << key;
    return {};
  }
  QPointF LabelPoint(int64_t key) const {
    // LineOf returns the line at its dragged or provisional price, so the point has to be computed
    // again after each change instead of being kept.
    const core::TradingLine line = LineOf(key);
    const core::ChartRect label = LabelBox(line, YOf(line.Price), Layout().AxisLeft);
    return QPointF(label.Left + 3, label.Top + 11);
  }
  QPointF ClosePoint(const core::TradingLine& line) const {
    const core::ChartRect box = CloseBox(LabelBox(line, YOf(line.Price), Layout().AxisLeft));
    return QPointF(box.Left + 12, box.Top + 11);
  }
  // The time stays fixed at the first candle's open, as only the price matters for these
  // horizontal lines.
  void DragTo(double price) { control_.DragTradingLine({test::FirstOpen, price}); }

  std::shared_ptr<core::ChartEngine> engine_;
  FootprintChartControl control_;
};

TEST_F(ChartControlTradingTest, AnOrderDraggedToANewPriceAsksToMoveItAndShowsThePriceMeanwhile) {
  control_.SetTradingState(
      Snapshot(0, 0, {core::Order(7, core::Side::Buy, core::OrderKind::Limit, 5003, 1)}));
  QSignalSpy moved(&control_, &FootprintChartControl::OrderMoveRequested);

  ASSERT_TRUE(control_.PressTradingLine(LabelPoint(7)));
  EXPECT_TRUE(control_.LineDragActive());
  DragTo(5004.25);
  EXPECT_DOUBLE_EQ(LineOf(7).Price, 5004.25);
  control_.ReleaseTradingLine();
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved.at(0).at(0).toInt(), 7);
  EXPECT_DOUBLE_EQ(moved.at(0).at(1).toDouble(), 5004.25);
  EXPECT_FALSE(control_.LineDragActive());
  // The entry is keyed by the line, which for an order is its id. It outlives the drag, so the
  // line does not jump back to 5003 while the request is under way.
  EXPECT_EQ(control_.ProvisionalPrices(), (core::ProvisionalPrices{{7, 5004.25}}));
  const auto overlay = control_.CurrentTradingOverlay();
  ASSERT_TRUE(overlay);
  EXPECT_DOUBLE_EQ(overlay->Lines->front().Price, 5004.25);

  // The order is still at its old price at the broker; a rejection puts it back.
  control_.SetTradingState(
      Snapshot(0, 0, {core::Order(7, core::Side::Buy, core::OrderKind::Limit, 5003, 1)}));
  // The snapshot still says 5003, which does not match 5004.25, so nothing is confirmed and the
  // entry stays.
  EXPECT_EQ(control_.ProvisionalPrices().size(), 1u);
  control_.ClearProvisionalPrices();
  EXPECT_DOUBLE_EQ(LineOf(7).Price, 5003);

  // Dropped back on its own price: nothing is sent and nothing stays provisional.
  ASSERT_TRUE(control_.PressTradingLine(LabelPoint(7)));
  DragTo(5005);
  DragTo(5003);
  control_.ReleaseTradingLine();
  // The count is still 1 from the first drop. The final price decides, not the detour over 5005.
  EXPECT_EQ(moved.count(), 1);
  EXPECT_TRUE(control_.ProvisionalPrices().empty());
}

TEST_F(ChartControlTradingTest, AChipPulledOutPlacesItsLegAndStaysUntilTheOrderExists) {
  // A long position without exit orders: its line offers "BE", "TP" and "SL" chips.
  control_.SetTradingState(Snapshot(1, 5003, {}));
  QSignalSpy legs(&control_, &FootprintChartControl::PlanLegMoveRequested);
  const core::TradingLine position = control_.CurrentTradingLines().front();
  ASSERT_TRUE(position.Chips.has_value());
  const auto chips = ChipBoxes(position, YOf(5003), Layout().AxisLeft);
  // The press point below comes from the first chip box, so the test depends on the stop chip
  // being placed first.
  ASSERT_EQ(chips.front().Chip.Leg, "SL");
  const core::ChartRect stop_chip = chips.front().Box;

  ASSERT_TRUE(control_.PressTradingLine(QPointF(stop_chip.Left + 2, stop_chip.Top + 2)));
  DragTo(5001.5);
  // The ticks keep arriving meanwhile: the line being dragged is never confirmed.
  control_.SetTradingState(Snapshot(1, 5003, {}));
  control_.ClearProvisionalPrices();
  control_.ReleaseTradingLine();
  ASSERT_EQ(legs.count(), 1);
  // Id 0 stands for the plan of the open position, where a pending entry would give its order id.
  // LegLineId below takes the same 0.
  EXPECT_EQ(legs.at(0).at(0).toInt(), 0);
  EXPECT_EQ(legs.at(0).at(1).toString(), QStringLiteral("SL"));
  EXPECT_DOUBLE_EQ(legs.at(0).at(2).toDouble(), 5001.5);

  const int64_t stop = core::BracketHelpers::LegLineId(0, "SL");
  // No order stands at 5001.5 yet, so clearing only the confirmed prices has to leave this one in
  // place.
  control_.ClearConfirmedProvisionalPrices();
  EXPECT_EQ(control_.ProvisionalPrices(), (core::ProvisionalPrices{{stop, 5001.5}}));
  // The sell stop at 5001.5 is the leg that was asked for. Its arrival removes the provisional
  // entry without an explicit clear, although the entry is keyed by the leg and not by order id
  // 12.
  control_.SetTradingState(Snapshot(
      1, 5003, {core::Order(12, core::Side::Sell, core::OrderKind::Stop, 5001.5, 1, true)}));
  EXPECT_TRUE(control_.ProvisionalPrices().empty());
}

TEST_F(ChartControlTradingTest, ALegDroppedOnItsEntrySendsNothing) {
  control_.SetTradingState(
      Snapshot(0, 0, {core::Order(7, core::Side::Buy, core::OrderKind::Limit, 5003, 1)}));
  core::BracketPlans::PlanMap plans;
  // The third argument is the stop price and the fourth the target, so this plan has a stop at
  // 5001 and no target for the entry at 5003.
  plans.emplace(7, core::Bracket(core::Side::Buy, 1, 5001, std::nullopt, core::OrderKind::Limit,
                                 5003, std::nullopt, 0));
  control_.SetPlans(std::move(plans));
  QSignalSpy legs(&control_, &FootprintChartControl::PlanLegMoveRequested);
  const int64_t stop = core::BracketHelpers::LegLineId(7, "SL");

  ASSERT_TRUE(control_.PressTradingLine(LabelPoint(stop)));
  // 5003 is the entry price of order 7, so the drop is discarded and the leg shows at 5001 again,
  // where the next press picks it up.
  DragTo(5003);
  control_.ReleaseTradingLine();
  EXPECT_EQ(legs.count(), 0);
  EXPECT_TRUE(control_.ProvisionalPrices().empty());

  ASSERT_TRUE(control_.PressTradingLine(LabelPoint(stop)));
  DragTo(5000.5);
  control_.ReleaseTradingLine();
  ASSERT_EQ(legs.count(), 1);
  EXPECT_EQ(legs.at(0).at(0).toInt(), 7);
}

TEST_F(ChartControlTradingTest, CloseBoxesCancelRemoveOrClose) {
  control_.SetTradingState(
      Snapshot(1, 5003, {core::Order(7, core::Side::Buy, core::OrderKind::Limit, 5000.5, 1)}));
  core::BracketPlans::PlanMap plans;
  plans.emplace(7, core::Bracket(core::Side::Buy, 1, std::nullopt, 5006, core::OrderKind::Limit,
                                 5000.5, std::nullopt, 0));
  control_.SetPlans(std::move(plans));
  QSignalSpy cancelled(&control_, &FootprintChartControl::OrderCancelRequested);
  QSignalSpy removed(&control_, &FootprintChartControl::PlanLegRemoveRequested);
  QSignalSpy closed(&control_, &FootprintChartControl::ClosePositionRequested);

  // The press alone triggers the action, with no release needed. The three lines stand at 5000.5,
  // 5006 and 5003, so each press is aimed at a different row.
  ASSERT_TRUE(control_.PressTradingLine(ClosePoint(LineOf(7))));
  ASSERT_EQ(cancelled.count(), 1);
  EXPECT_EQ(cancelled.at(0).at(0).toInt(), 7);
  ASSERT_TRUE(
      control_.PressTradingLine(ClosePoint(LineOf(core::BracketHelpers::LegLineId(7, "TP")))));
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.at(0).at(1).toString(), QStringLiteral("TP"));
  ASSERT_TRUE(control_.PressTradingLine(ClosePoint(control_.CurrentTradingLines().front())));
  EXPECT_EQ(closed.count(), 1);
  // A press on a close box counts as handled but must not leave a drag running, or the next
  // pointer move would shift the line.
  EXPECT_FALSE(control_.LineDragActive());
}

TEST_F(ChartControlTradingTest, NothingIsHitBelowThePriceAreaOrRightOfTheAxis) {
  // An order on the bottom row, whose label reaches below the price area.
  const double bottom = core::PriceMath::TicksToPrice(Layout().LowestTicks, Layout().TickSize);
  control_.SetTradingState(
      Snapshot(0, 0, {core::Order(7, core::Side::Buy, core::OrderKind::Limit, bottom, 1)}));
  const core::ChartRect label = LabelBox(LineOf(7), YOf(bottom), Layout().AxisLeft);
  // Without this overhang the misses below would prove nothing, because the label would not reach
  // the tested point anyway.
  ASSERT_GT(label.Bottom(), Layout().PlotHeight + 1);

  // Both limits are inclusive: a point at PlotHeight or at AxisLeft still hits, and one pixel
  // further does not.
  EXPECT_TRUE(control_.TradingLineAt(QPointF(label.Left + 3, Layout().PlotHeight)));
  EXPECT_FALSE(control_.TradingLineAt(QPointF(label.Left + 3, Layout().PlotHeight + 1)));
  EXPECT_FALSE(control_.PressTradingLine(QPointF(label.Left + 3, Layout().PlotHeight + 1)));
  EXPECT_TRUE(control_.TradingLineAt(QPointF(Layout().AxisLeft, YOf(bottom))));
  EXPECT_FALSE(control_.TradingLineAt(QPointF(Layout().AxisLeft + 1, YOf(bottom))));
  EXPECT_FALSE(control_.LineDragActive());
}

// Widgets over the chart (its legend) keep clear of the trading labels: the chart says where
// they stand whenever they move, as they are drawn.
TEST_F(ChartControlTradingTest, ItReportsWhereItsTradingLabelsStandWhenTheyMove) {
  QSignalSpy moved(&control_, &FootprintChartControl::TradingLabelsMoved);
  control_.SetTradingState(Snapshot(1, 5004, {}));
  // The report comes with the drawing and not from SetTradingState itself, so the event loop has
  // to run until it arrives.
  ASSERT_TRUE(QTest::qWaitFor([&] { return moved.count() == 1; }, 3000));
  const std::vector<core::TradingLine> lines = control_.CurrentTradingLines();
  ASSERT_EQ(lines.size(), 1u);
  const core::TradingLineGeometry::PlacedLine placed = core::TradingLineGeometry::Place(
      lines, [this](double price) { return YOf(price); }, Layout().AxisLeft)[0];
  const auto boxes = moved.last().at(0).value<QList<QRect>>();
  // The label's box comes first, followed by one box for each chip.
  ASSERT_EQ(boxes.size(), static_cast<qsizetype>(1 + placed.Chips.size()));
  const core::ChartRect& label = placed.Label;
  // toAlignedRect rounds outwards, so the reported box covers the whole label: edges at 10.4 and
  // 50.2 become 10 and 51.
  EXPECT_EQ(boxes[0], QRectF(label.Left, label.Top, label.Width, label.Height).toAlignedRect());

  control_.SetTradingState(Snapshot(0, 0, {}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return moved.count() == 2; }, 3000));
  // An empty list is reported too; otherwise listeners would go on avoiding labels that are gone.
  EXPECT_TRUE(moved.last().at(0).value<QList<QRect>>().isEmpty());
}

}  // namespace
}  // namespace vc::app
