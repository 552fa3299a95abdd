/*
 * Drives the chart with simulated mouse input and checks complete gestures: marking and removing
 * profile ranges, copying, dragging, placing and editing drawings, and the hint for a range
 * without volume. Points are given as candle and price and turned into pixels by the harness, so
 * expectations can be worked out in chart units. Results are read from the control, and spies
 * count how often a gesture reports a change. Profiles are computed asynchronously, so tests that
 * need one wait for it.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <memory>
#include <vector>

#include "VelmorinCharts.App/dialogs/DrawingStyleDialog.h"
#include "app/chart/ChartInputHarness.h"
#include "render/RangeBoxes.h"
#include "support/TestCandles.h"

namespace vc::app {
namespace {

using test::ChartInputHarness;
using H = ChartInputHarness;

// Rises 4 points over 12 candles, a third of a point per candle. At candle 14 it is therefore at
// 5002 + 6 / 3 = 5004, where the tests grab it.
core::DrawingPtr TrendLine(bool alarm_fired) {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Kind = core::DrawingKind::TrendLine;
  drawing->Points = core::MakePointList({{H::OpenOf(8), 5002}, {H::OpenOf(20), 5006}});
  drawing->AlarmFired = alarm_fired;
  return drawing;
}

// Thirty one-minute bars from history: prices without any volume by price.
std::shared_ptr<core::ChartEngine> EngineWithoutVolume() {
  auto engine =
      std::make_shared<core::ChartEngine>(core::Instruments::Get("ES"), core::Timeframes::M1, 0);
  std::vector<core::FootprintCandle> bars;
  for (int i = 0; i < H::Candles; ++i) {
    bars.push_back(vc::test::MakeFootprint({H::OpenOf(i), 5000, 5002, 4999, 5001}, {}, 0.25));
  }
  engine->PostHistory(std::move(bars));
  // History is posted to the engine, so this waits until it has been processed and the chart has
  // candles to attach to.
  engine->FlushAsync().waitForFinished();
  return engine;
}

class ChartControlGesturesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(h_.Ready()); }
  FootprintChartControl& Chart() { return h_.Control(); }
  // Two double clicks, on the candles `first` and `second`, each its own gesture.
  void MarkRange(ChartInputHarness& h, int first, int second) {
    h.DoubleClick(h.At(first, 5002));
    h.DoubleClick(h.At(second, 5002));
  }
  ChartInputHarness h_;
};

TEST_F(ChartControlGesturesTest, RangesAreMarkedInEitherOrderAndLiveOnTheLastTwoCandles) {
  struct Case {
    int First;
    int Second;
    core::ProfileRange Expected;
  };
  // A range runs from the open of its earlier candle to the open of the one after its later
  // candle: marking 8 then 5 gives 5 to 9. The flag turns true when the later candle is 28 or 29,
  // the last two of thirty.
  for (const Case& each : {Case{8, 5, {H::OpenOf(5), H::OpenOf(9), false}},
                           Case{20, 27, {H::OpenOf(20), H::OpenOf(28), false}},
                           Case{20, 28, {H::OpenOf(20), H::OpenOf(29), true}},
                           Case{29, 24, {H::OpenOf(24), H::OpenOf(30), true}}}) {
    // A new chart for each case keeps the ranges of earlier cases out of the comparison.
    ChartInputHarness h;
    ASSERT_TRUE(h.Ready());
    MarkRange(h, each.First, each.Second);
    EXPECT_EQ(h.Control().ProfileRanges(), std::vector<core::ProfileRange>{each.Expected})
        << each.First << " " << each.Second;
  }
}

TEST_F(ChartControlGesturesTest, ARangeMarkedAgainAddsAndRaisesNothing) {
  QSignalSpy changed(&Chart(), &FootprintChartControl::ProfileRangesChanged);
  MarkRange(h_, 5, 8);
  ASSERT_EQ(changed.count(), 1);
  // Marked in reverse, the same two candles give the same range, which is recognised as already
  // present.
  MarkRange(h_, 8, 5);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(Chart().ProfileRanges().size(), 1u);
}

TEST_F(ChartControlGesturesTest, TheVolumeProfileToolSwitchesItselfOffAfterOneRange) {
  Chart().SetVolumeProfileTool(true);
  // With the tool on, single clicks mark the ends. The first leaves it on because the range is
  // still incomplete.
  h_.Click(h_.At(5, 5002));
  EXPECT_TRUE(Chart().VolumeProfileTool());
  h_.Click(h_.At(9, 5002));
  EXPECT_FALSE(Chart().VolumeProfileTool());
  EXPECT_EQ(Chart().ProfileRanges(),
            (std::vector<core::ProfileRange>{{H::OpenOf(5), H::OpenOf(10), false}}));
}

TEST_F(ChartControlGesturesTest, ARangeCloseBoxRemovesItsRange) {
  MarkRange(h_, 5, 8);
  // The close box is placed from the computed profile, so the result must have arrived before its
  // position can be worked out.
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return !Chart().Engine()->Latest()->Ranges().empty(); }, 5000));
  h_.Redraw();
  const core::RangeProfileView& view = Chart().Engine()->Latest()->Ranges().front();
  // Rebuilds the projection from the same candles and layout, with 60 seconds per candle, so the
  // click lands where the box was drawn.
  const auto projection =
      core::OverlayProjection(Chart().Engine()->Latest()->Candles, h_.Layout(), 60);
  const render::RangeRect box =
      render::RangeCloseBox(render::RangeBox(view.Result, projection, h_.Layout()), h_.Layout());
  h_.Click(QPointF((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
  EXPECT_TRUE(Chart().ProfileRanges().empty());
}

TEST_F(ChartControlGesturesTest, ACtrlDragLeavesTheDrawingAndMovesACopyWithItsAlarmArmed) {
  const core::DrawingPtr line = TrendLine(true);
  Chart().SetDrawings({line});
  QSignalSpy changed(&Chart(), &FootprintChartControl::DrawingsChanged);
  const QPointF on_line = h_.At(14, 5004);
  h_.Press(on_line, Qt::LeftButton, Qt::ControlModifier);
  h_.Move(h_.At(16, 5004));
  h_.Move(h_.At(17, 5005));
  h_.Release(h_.At(17, 5005));

  ASSERT_EQ(Chart().Drawings()->size(), 2u);
  // The original must still be the very same object: the drag moves the copy and leaves the source
  // alone.
  EXPECT_EQ(Chart().Drawings()->front(), line);
  const core::DrawingPtr copy = Chart().Drawings()->back();
  EXPECT_FALSE(copy->AlarmFired);
  // The pointer went from candle 14 at 5004 to candle 17 at 5005, so the first point moves by 3
  // candles and 1 point, from 8 at 5002 to 11 at 5003.
  EXPECT_EQ((*copy->Points)[0], (core::DrawingPoint{H::OpenOf(11), 5003}));
  EXPECT_EQ(Chart().SelectedDrawing(), copy);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(ChartControlGesturesTest, AHandleDroppedOnItselfChangesNothing) {
  const core::DrawingPtr line = TrendLine(false);
  Chart().SetDrawings({line});
  Chart().SelectDrawing(line);
  QSignalSpy changed(&Chart(), &FootprintChartControl::DrawingsChanged);
  // The second point of the line. Selecting the line beforehand lets the press take hold of this
  // handle.
  const QPointF handle = h_.At(20, 5006);
  h_.Press(handle);
  ASSERT_TRUE(Chart().DrawingDragState());
  EXPECT_TRUE(Chart().DrawingDragState()->IsHandle());
  // One pixel is too little to reach another candle or price step, so the drag does not count as
  // moved and the release saves nothing.
  h_.Move(handle + QPointF(1, 1));
  EXPECT_FALSE(Chart().DrawingDragState()->Moved());
  h_.Release(handle + QPointF(1, 1));
  EXPECT_EQ(Chart().Drawings()->front(), line);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(ChartControlGesturesTest, ADrawingToolPlacesOneDrawingAndSwitchesOff) {
  Chart().SetTool(core::DrawingKind::TrendLine);
  QSignalSpy changed(&Chart(), &FootprintChartControl::DrawingsChanged);
  h_.Click(h_.At(6, 5001));
  h_.Move(h_.At(12, 5003));
  // After the first click the drawing is still being placed, so moving the pointer must not report
  // a change.
  EXPECT_EQ(changed.count(), 0);
  h_.Click(h_.At(12, 5003));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_FALSE(Chart().Tool());
  ASSERT_EQ(Chart().Drawings()->size(), 1u);
  EXPECT_EQ(*Chart().Drawings()->front()->Points,
            (std::vector<core::DrawingPoint>{{H::OpenOf(6), 5001}, {H::OpenOf(12), 5003}}));
  EXPECT_EQ(Chart().SelectedDrawing(), Chart().Drawings()->front());
}

TEST_F(ChartControlGesturesTest, ADoubleClickOnADrawingEditsItAndKeepsTheAcceptedStyle) {
  Chart().SetDrawings({TrendLine(false)});
  QSignalSpy changed(&Chart(), &FootprintChartControl::DrawingsChanged);
  h_.DoubleClick(h_.At(14, 5004));
  DrawingStyleDialog* dialog = Chart().window()->findChild<DrawingStyleDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->LinePalette()[2]->click();  // "#3fb950"
  dialog->AcceptButton()->click();
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(Chart().Drawings()->front()->Style.Color, "#3fb950");
  // The accepted style also becomes the one that new drawings start with.
  EXPECT_EQ(Chart().NewDrawingStyle().Color, "#3fb950");
  // A double click on empty plot would mark a range point; on a drawing it must not.
  EXPECT_FALSE(Chart().PendingRangeStart());
}

TEST(ChartControlRangeHintTest, SaysSoWhenTheRangeHasNoVolumeUnlessItWasRemovedFirst) {
  ChartInputHarness h(EngineWithoutVolume());
  ASSERT_TRUE(h.Ready());
  QSignalSpy hints(&h.Control(), &FootprintChartControl::Hint);
  QElapsedTimer since;
  h.DoubleClick(h.At(3, 5001));
  h.DoubleClick(h.At(6, 5001));
  // Started before the second range is marked, so the time measured covers at least the full delay
  // of that range's check.
  since.start();
  ASSERT_EQ(h.Control().ProfileRanges().size(), 1u);
  h.Control().ChangeProfileRanges({});  // removed before the check
  h.DoubleClick(h.At(10, 5001));
  h.DoubleClick(h.At(12, 5001));
  ASSERT_TRUE(QTest::qWaitFor([&] { return hints.count() > 0; }, 20000));
  EXPECT_GE(since.elapsed(), 1400);
  // Both checks were due together; only the range still marked speaks.
  QTest::qWait(50);
  ASSERT_EQ(hints.count(), 1);
  EXPECT_EQ(hints.at(0).at(0).toString(), QString::fromUtf8(FootprintChartControl::NoProfileHint));
}

}  // namespace
}  // namespace vc::app
