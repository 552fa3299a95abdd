/*
 * Runs a table of mouse and keyboard gestures, each on its own fresh chart, and checks which
 * action the chart takes for a press. A row first acts through the input harness, then checks the
 * control's state and the signals recorded since before the gesture. Some checks go on with the
 * gesture, for example releasing a button that the action left pressed, because the state in
 * between matters as well. Positions are given as candle and price, so most expected values follow
 * directly from the input.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/chart/ChartInputHarness.h"
#include "core/chart/TradingLineGeometry.h"

namespace vc::app {
namespace {

using test::ChartInputHarness;

// Anchored at candle 10 while the rows press at candle 12, which still hits it because the line
// spans the plot.
core::DrawingPtr HorizontalLine(double price, bool locked) {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Kind = core::DrawingKind::HorizontalLine;
  drawing->Points = core::MakePointList({{ChartInputHarness::OpenOf(10), price}});
  drawing->Locked = locked;
  return drawing;
}

// A position of 0 stands for no position, which leaves just the orders to draw lines for.
core::TradingSnapshot Trading(int32_t position, double average, std::vector<core::Order> orders) {
  core::TradingSnapshot snapshot;
  snapshot.PositionQuantity = position;
  snapshot.AveragePrice = average;
  snapshot.Orders = std::make_shared<const std::vector<core::Order>>(std::move(orders));
  return snapshot;
}

// What a row of the table watches on the chart.
struct Spies {
  // Connects on construction, so it must be created before the gesture; signals emitted earlier
  // are not recorded.
  explicit Spies(FootprintChartControl& chart)
      : Maximize(&chart, &FootprintChartControl::MaximizeRequested),
        Orders(&chart, &FootprintChartControl::OrderRequested),
        OrderMoves(&chart, &FootprintChartControl::OrderMoveRequested),
        LegMoves(&chart, &FootprintChartControl::PlanLegMoveRequested),
        Ranges(&chart, &FootprintChartControl::ProfileRangesChanged),
        DrawingsChanged(&chart, &FootprintChartControl::DrawingsChanged) {}
  QSignalSpy Maximize;
  QSignalSpy Orders;
  QSignalSpy OrderMoves;
  QSignalSpy LegMoves;
  QSignalSpy Ranges;
  QSignalSpy DrawingsChanged;
};

void ExpectOrder(const QSignalSpy& orders, core::Side side, core::OrderKind kind, double price) {
  // Leaves this helper when the count is wrong, so the lines below never index a missing signal.
  ASSERT_EQ(orders.count(), 1);
  EXPECT_EQ(orders.at(0).at(0).value<core::Side>(), side);
  EXPECT_EQ(orders.at(0).at(1).value<core::OrderKind>(), kind);
  EXPECT_DOUBLE_EQ(orders.at(0).at(2).toDouble(), price);
}

// Act performs the gesture and Check judges it. Both get the same harness, so Check can continue
// where Act stopped.
struct PressCase {
  const char* Name;
  std::function<void(ChartInputHarness&)> Act;
  std::function<void(ChartInputHarness&, Spies&)> Check;
};

TEST(ChartControlPressTest, EachPressRuleStartsItsGesture) {
  using H = ChartInputHarness;
  const std::vector<PressCase> cases = {
      {"ctrl + double click maximises",
       [](H& h) { h.DoubleClick(h.At(10, 5002), Qt::ControlModifier); },
       [](H& h, Spies& s) {
         EXPECT_EQ(s.Maximize.count(), 1);
         // With Ctrl held the double click must not also mark the start of a range.
         EXPECT_FALSE(h.Control().PendingRangeStart());
       }},
      {"a plain double click does not maximise", [](H& h) { h.DoubleClick(h.At(10, 5002)); },
       [](H&, Spies& s) { EXPECT_EQ(s.Maximize.count(), 0); }},
      {"the middle button measures while it is held",
       [](H& h) {
         h.Press(h.At(10, 5002), Qt::MiddleButton);
         h.Move(h.At(20, 5005));
       },
       [](H& h, Spies&) {
         const MeasureDrag& measure = h.Control().Measure();
         // Origin is empty when nothing is being measured, so this comparison also proves that the
         // measurement started.
         EXPECT_EQ(measure.Origin(), (core::DrawingPoint{H::OpenOf(10), 5002}));
         EXPECT_EQ(measure.Current(), (core::DrawingPoint{H::OpenOf(20), 5005}));
         h.Release(h.At(20, 5005));
         EXPECT_FALSE(h.Control().Measure().Origin());
       }},
      {"space + left above the last close requests a sell limit",
       [](H& h) {
         // Space goes down first, because it turns the following click into an order: left gives a
         // limit or, as in the next row, right gives a stop.
         h.Key(Qt::Key_Space);
         h.Click(h.At(10, 5006));
       },
       [](H&, Spies& s) { ExpectOrder(s.Orders, core::Side::Sell, core::OrderKind::Limit, 5006); }},
      {"space + right below the last close requests a sell stop",
       [](H& h) {
         h.Key(Qt::Key_Space);
         h.Press(h.At(10, 5000.5), Qt::RightButton);
         h.Release(h.At(10, 5000.5));
       },
       [](H&, Spies& s) {
         ExpectOrder(s.Orders, core::Side::Sell, core::OrderKind::Stop, 5000.5);
         // With space held the right button places an order, so the context menu must stay closed.
         EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
       }},
      {"space + click at the last close requests nothing",
       [](H& h) {
         h.Key(Qt::Key_Space);
         // At the last close the price is neither above nor below it, so no side can be chosen.
         h.Click(h.At(10, H::LastClose));
       },
       [](H&, Spies& s) { EXPECT_EQ(s.Orders.count(), 0); }},
      {"a drag of the price axis scales the rows",
       [](H& h) {
         h.Press(h.OnAxis(200));
         h.Move(h.OnAxis(100));
       },
       [](H& h, Spies&) {
         const core::ChartView& view = h.Control().View();
         EXPECT_FALSE(view.AutoFit);
         // Recovers the scale the rows had under automatic fitting, which is where the drag
         // starts. Dragging from 200 to 100 multiplies it by exp(0.5), about 1.65, so the rows do
         // not jump when fitting switches off.
         const double fitted = h.Layout().RowHeight / (view.Zoom * 15);
         EXPECT_NEAR(view.VerticalScale, fitted * std::exp(0.5), 1e-9);
         h.Release(h.OnAxis(100));
         // Once the button is up, further pointer movement must leave the scale alone.
         h.Move(h.OnAxis(0));
         EXPECT_NEAR(h.Control().View().VerticalScale, fitted * std::exp(0.5), 1e-9);
       }},
      {"a locked drawing is selected and not dragged",
       [](H& h) {
         h.Control().SetDrawings({HorizontalLine(5004, true)});
         h.Press(h.At(12, 5004));
         h.Move(h.At(16, 5006));
       },
       [](H& h, Spies& s) {
         EXPECT_EQ(h.Control().SelectedDrawing(), h.Control().Drawings()->front());
         // The press selects the drawing without starting a drag, so the move made before this
         // check had nothing to act on.
         EXPECT_FALSE(h.Control().DrawingDragState());
         h.Release(h.At(16, 5006));
         EXPECT_EQ((*h.Control().Drawings()->front()->Points)[0].Price, 5004);
         EXPECT_EQ(s.DrawingsChanged.count(), 0);
       }},
      {"an unlocked drawing follows the pointer and is saved once",
       [](H& h) {
         h.Control().SetDrawings({HorizontalLine(5004, false)});
         h.Press(h.At(12, 5004));
         h.Move(h.At(14, 5005));
         h.Move(h.At(16, 5006));
         h.Release(h.At(16, 5006));
       },
       [](H& h, Spies& s) {
         EXPECT_EQ((*h.Control().Drawings()->front()->Points)[0].Price, 5006);
         // Two moves and a release give one signal: the change is reported at the end of the drag,
         // not at each step.
         EXPECT_EQ(s.DrawingsChanged.count(), 1);
       }},
      {"a triple click completes the range to its swing",
       [](H& h) {
         h.DoubleClick(h.At(14, 5002));
         // Comes 50 ms after the double click and so counts as the third press of the same series.
         h.Click(h.At(14, 5002), 50);
       },
       [](H& h, Spies&) {
         // The sawtooth rises from candle 14 to its top at 20 and drops at 21.
         EXPECT_EQ(h.Control().ProfileRanges(),
                   (std::vector<core::ProfileRange>{{H::OpenOf(14), H::OpenOf(21), false}}));
         EXPECT_FALSE(h.Control().PendingRangeStart());
       }},
      {"a double click on the axis resets the view",
       [](H& h) {
         // Scales the rows first, since a reset could not be told apart from an untouched view.
         h.Wheel(h.OnAxis(150), 240);
         h.DoubleClick(h.OnAxis(150));
       },
       [](H& h, Spies&) {
         EXPECT_TRUE(h.Control().View().AutoFit);
         EXPECT_DOUBLE_EQ(h.Control().View().VerticalScale, 1);
         EXPECT_FALSE(h.Control().PendingRangeStart());
       }},
      {"a double click on the plot marks a range point",
       [](H& h) {
         h.Wheel(h.OnAxis(150), 240);
         h.DoubleClick(h.At(10, 5002));
       },
       [](H& h, Spies&) {
         EXPECT_EQ(h.Control().PendingRangeStart(), H::OpenOf(10));
         // The scaling from the wheel survives: a double click resets the view on the axis, not on
         // the plot.
         EXPECT_FALSE(h.Control().View().AutoFit);
       }},
      {"multiple clicks within 0.6 s of a completion are ignored",
       [](H& h) {
         h.DoubleClick(h.At(5, 5002));
         h.DoubleClick(h.At(8, 5002));  // completes the range
         h.Click(h.At(8, 5002), 300);   // 3rd, 300 ms later: ignored
         h.Click(h.At(8, 5002), 250);   // 4th, 550 ms: ignored, or it would mark a point
       },
       [](H& h, Spies& s) {
         // The third and fourth clicks must neither add a range nor leave a start point behind.
         EXPECT_EQ(s.Ranges.count(), 1);
         EXPECT_FALSE(h.Control().PendingRangeStart());
         h.Click(h.At(8, 5002), 350);  // 5th, 900 ms: a plain press
         // The fifth click fell 300 + 250 + 350 = 900 ms after the completion, past the 0.6 s, so
         // this one pairs with it and marks a point again.
         h.Click(h.At(8, 5002), 300);  // 6th: a double click again
         EXPECT_EQ(h.Control().PendingRangeStart(), H::OpenOf(8));
       }},
      {"an order line dragged and released asks to move the order",
       [](H& h) {
         h.Control().SetTradingState(
             Trading(0, 0, {core::Order(7, core::Side::Buy, core::OrderKind::Limit, 5003, 1)}));
         const core::TradingLine line = h.Control().CurrentTradingLines().front();
         // The order is grabbed by its label, so the box is computed with the same geometry helper
         // from the line's price and the axis position.
         const core::ChartRect label =
             core::TradingLineGeometry::LabelBox(line, h.YOf(line.Price), h.Layout().AxisLeft);
         const QPointF from(label.Left + 3, label.Top + 11);
         h.Press(from);
         // Keeps x and changes y alone, so the new price follows from the vertical movement.
         h.Move(QPointF(from.x(), h.YOf(5004.25)));
         h.Release(QPointF(from.x(), h.YOf(5004.25)));
       },
       [](H&, Spies& s) {
         ASSERT_EQ(s.OrderMoves.count(), 1);
         // The signal carries the id of the order first and its new price second.
         EXPECT_EQ(s.OrderMoves.at(0).at(0).toInt(), 7);
         EXPECT_DOUBLE_EQ(s.OrderMoves.at(0).at(1).toDouble(), 5004.25);
       }},
      {"a chip pulled out asks for its leg",
       [](H& h) {
         h.Control().SetTradingState(Trading(1, 5003, {}));
         const core::TradingLine position = h.Control().CurrentTradingLines().front();
         // A position line carries chips for its protective legs. The first one is pulled from
         // 5003 down to 5001.5, which requests the "SL" leg there.
         const core::ChartRect chip =
             core::TradingLineGeometry::ChipBoxes(position, h.YOf(5003), h.Layout().AxisLeft)
                 .front()
                 .Box;
         const QPointF from(chip.Left + 2, chip.Top + 2);
         h.Press(from);
         h.Move(QPointF(from.x(), h.YOf(5001.5)));
         h.Release(QPointF(from.x(), h.YOf(5001.5)));
       },
       [](H&, Spies& s) {
         ASSERT_EQ(s.LegMoves.count(), 1);
         EXPECT_EQ(s.LegMoves.at(0).at(1).toString(), QStringLiteral("SL"));
         EXPECT_DOUBLE_EQ(s.LegMoves.at(0).at(2).toDouble(), 5001.5);
       }},
  };
  for (const PressCase& each : cases) {
    // Names the row in any failure, since all rows share one test.
    SCOPED_TRACE(each.Name);
    ChartInputHarness harness;
    ASSERT_TRUE(harness.Ready());
    // Created after the chart is ready and before the action, so the counts belong to this row's
    // gesture.
    Spies spies(harness.Control());
    each.Act(harness);
    each.Check(harness, spies);
  }
}

}  // namespace
}  // namespace vc::app
