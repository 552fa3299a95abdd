/*
 * Sends synthetic wheel, pointer and key events to a shown chart and checks the view, tools and
 * drawings that result. The harness delivers the events through Qt and tells whether a key was
 * accepted, which shows if the chart used it or left it to the window. The tests change state
 * through the control's own setters first, then let a single input act on it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <optional>
#include <string>

#include "VelmorinCharts.App/chart/RepaintBatcher.h"
#include "app/chart/ChartInputHarness.h"

namespace vc::app {
namespace {

using test::ChartInputHarness;

class ChartControlWheelAndKeysTest : public ::testing::Test {
 protected:
  // The harness reads the layout unchecked, so a test body may run only after the first frame; a
  // fatal failure here skips it.
  void SetUp() override { ASSERT_TRUE(h_.Ready()); }
  FootprintChartControl& Chart() { return h_.Control(); }
  ChartInputHarness h_;
};

TEST_F(ChartControlWheelAndKeysTest, TheWheelOverTheAxisScalesOnlyTheRows) {
  Chart().ToggleAutoZoom();
  const double zoom = Chart().View().Zoom;
  h_.Wheel(h_.OnAxis(150), 120);
  EXPECT_DOUBLE_EQ(Chart().View().Zoom, zoom);
  EXPECT_FALSE(Chart().View().AutoFit);
  // The layout still holds the row height drawn before the wheel, so the new scale is one notch, a
  // factor of 1.1, on top of the height shown. With a zoom of 0.5 and rows of 9 pixels that is 1.1
  // * 9 / 7.5 = 1.32.
  EXPECT_NEAR(Chart().View().VerticalScale, 1.1 * h_.Layout().RowHeight / (zoom * 15), 1e-9);
  EXPECT_FALSE(Chart().View().AutoZoom);
}

TEST_F(ChartControlWheelAndKeysTest, TheWheelElsewhereZoomsWithinItsBoundsWithAutoZoomOff) {
  Chart().ToggleAutoZoom();
  QSignalSpy auto_zoom(&Chart(), &FootprintChartControl::AutoZoomChanged);
  const double zoom = Chart().View().Zoom;
  h_.Wheel(h_.At(20, 5003), 120);
  EXPECT_NEAR(Chart().View().Zoom, zoom * 1.1, 1e-12);
  EXPECT_FALSE(Chart().View().AutoZoom);
  ASSERT_EQ(auto_zoom.count(), 1);
  // From 0.01 to 3 is a factor of 300, about 60 notches of 1.1, so 80 reach the upper bound from
  // any zoom in range.
  for (int i = 0; i < 80; ++i) h_.Wheel(h_.At(20, 5003), 120);
  EXPECT_DOUBLE_EQ(Chart().View().Zoom, 3);
  for (int i = 0; i < 200; ++i) h_.Wheel(h_.At(20, 5003), -120);
  EXPECT_DOUBLE_EQ(Chart().View().Zoom, 0.01);
}

TEST_F(ChartControlWheelAndKeysTest, APanKeepsTheFitUpToThreePixelsVertically) {
  const QPointF from = h_.At(20, 5003);
  h_.Press(from);
  h_.Move(from + QPointF(-40, 3));
  EXPECT_TRUE(Chart().View().AutoFit);
  EXPECT_TRUE(RepaintBatcher::Shared().UserPannedRecently());
  // This move goes only one pixel beyond the last one, but it is four pixels from the press, and
  // that total breaks the fit.
  h_.Move(from + QPointF(-40, 4));
  EXPECT_FALSE(Chart().View().AutoFit);
  h_.Release(from + QPointF(-40, 4));
}

TEST_F(ChartControlWheelAndKeysTest, EscapeCancelsOneThingAtATimeInItsOrder) {
  Chart().SetDrawings({std::make_shared<core::Drawing>()});
  Chart().SelectDrawing(Chart().Drawings()->front());
  h_.DoubleClick(h_.At(10, 5002));
  ASSERT_TRUE(Chart().PendingRangeStart());
  Chart().SetMeasureTool(true);

  EXPECT_TRUE(h_.Key(Qt::Key_Escape));
  EXPECT_FALSE(Chart().MeasureTool());
  // The selection went with the double click on the plot; the pending range is next.
  ASSERT_TRUE(Chart().PendingRangeStart());
  EXPECT_TRUE(h_.Key(Qt::Key_Escape));
  EXPECT_FALSE(Chart().PendingRangeStart());
  Chart().SelectDrawing(Chart().Drawings()->front());
  EXPECT_TRUE(h_.Key(Qt::Key_Escape));
  EXPECT_FALSE(Chart().SelectedDrawing());
  // A refused key is as important as an accepted one: Escape must stay available to the window
  // once the chart has nothing to cancel.
  EXPECT_FALSE(h_.Key(Qt::Key_Escape));  // nothing left: passed on to the window

  Chart().SetTool(core::DrawingKind::TrendLine);
  Chart().SetVolumeProfileTool(true);  // switches the drawing tool off
  EXPECT_TRUE(h_.Key(Qt::Key_Escape));
  EXPECT_FALSE(Chart().VolumeProfileTool());
  Chart().SetTool(core::DrawingKind::TrendLine);
  EXPECT_TRUE(h_.Key(Qt::Key_Escape));
  EXPECT_FALSE(Chart().Tool());
}

TEST_F(ChartControlWheelAndKeysTest, WithAResolverEscapeActsOnlyWhenItResolvesToCancel) {
  std::optional<std::string> resolved;
  // The resolver captures the variable by reference, so assigning to it later changes the answer
  // without installing a new resolver.
  Chart().SetKeyAction([&resolved](const QKeyEvent&) { return resolved; });
  Chart().SetTool(core::DrawingKind::TrendLine);
  EXPECT_FALSE(h_.Key(Qt::Key_Escape));
  resolved = "buy_at_bid";
  EXPECT_FALSE(h_.Key(Qt::Key_Escape));
  EXPECT_TRUE(Chart().Tool());
  resolved = "cancel_drawing";
  // With a resolver the action counts and not the key, so F7 cancels here while Escape did nothing
  // above.
  EXPECT_TRUE(h_.Key(Qt::Key_F7));
  EXPECT_FALSE(Chart().Tool());
}

TEST_F(ChartControlWheelAndKeysTest, HomeResetsTheViewAndCtrlZUndoes) {
  h_.Wheel(h_.At(20, 5003), 240);
  ASSERT_FALSE(Chart().View().AutoFit);
  EXPECT_FALSE(h_.Key(Qt::Key_Home, Qt::ShiftModifier));
  EXPECT_FALSE(Chart().View().AutoFit);
  EXPECT_TRUE(h_.Key(Qt::Key_Home));
  EXPECT_TRUE(Chart().View().AutoFit);

  Chart().SetDrawings({std::make_shared<core::Drawing>(), std::make_shared<core::Drawing>()});
  QSignalSpy changed(&Chart(), &FootprintChartControl::DrawingsChanged);
  EXPECT_TRUE(h_.Key(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_EQ(Chart().Drawings()->size(), 1u);
  EXPECT_FALSE(h_.Key(Qt::Key_Delete));  // nothing selected
  Chart().SelectDrawing(Chart().Drawings()->front());
  EXPECT_TRUE(h_.Key(Qt::Key_Delete));
  EXPECT_TRUE(Chart().Drawings()->empty());
  // The undo and the deletion each signal once. The Delete without a selection adds nothing, and
  // the spy was created after SetDrawings.
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(ChartControlWheelAndKeysTest, AHeldSpaceStaysHeldThroughAutoRepeat) {
  EXPECT_TRUE(h_.Key(Qt::Key_Space));
  EXPECT_TRUE(Chart().SpaceHeld());
  for (int i = 0; i < 3; ++i) {
    // Auto-repeat sends a release and a press for a key that is still down. Taking that release as
    // real would drop the held state between two repeats.
    h_.KeyUp(Qt::Key_Space, true);
    EXPECT_TRUE(Chart().SpaceHeld());
    EXPECT_TRUE(h_.Key(Qt::Key_Space, Qt::NoModifier, true));
  }
  QSignalSpy orders(&Chart(), &FootprintChartControl::OrderRequested);
  h_.Click(h_.At(10, 5006));
  EXPECT_EQ(orders.count(), 1);
  h_.KeyUp(Qt::Key_Space);
  EXPECT_FALSE(Chart().SpaceHeld());
}

}  // namespace
}  // namespace vc::app
