/*
 * Checks how panning, dragging the axis and turning the wheel change a chart view. Each gesture
 * takes a view and returns a new one, leaving the caller to apply it. When a gesture ends the
 * automatic fit, the vertical scale is first taken from the drawn row height, so the rows do not
 * jump.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VelmorinCharts.App/chart/ViewGestures.h"

namespace vc::app {
namespace {

// A drawn frame with 20 px columns and 12 px rows; the expected values below follow from these two
// sizes.
core::FootprintLayout Layout() {
  core::FootprintLayout layout;
  layout.ColumnPitch = 20;
  layout.RowHeight = 12;
  layout.PlotHeight = 300;
  layout.AxisLeft = 562;
  layout.Width = 640;
  layout.Height = 400;
  layout.HighestTicks = 20040;
  layout.LowestTicks = 20015;
  layout.TickSize = 0.25;
  return layout;
}

TEST(ViewGesturesTest, APanOfAtMostThreePixelsVerticallyKeepsTheFit) {
  core::ChartView view;
  view.ScrollCandles = 5;
  PanDrag pan;
  pan.Start({300, 100}, view);
  struct Case {
    QPointF To;
    bool AutoFit;
    bool LeavesAutoZoom;
  };
  // A vertical offset of 3 px keeps the fit and 4 px ends it. Sideways movement leaves the
  // automatic zoom even when the fit stays, as the 40 px case shows.
  for (const Case& each :
       {Case{{300, 103}, true, false}, Case{{300, 97}, true, false}, Case{{340, 102}, true, true},
        Case{{300, 104}, false, true}, Case{{300, 90}, false, true}}) {
    const auto step = pan.Move(each.To, Layout(), 100, 640);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->View.AutoFit, each.AutoFit) << each.To.x() << "," << each.To.y();
    EXPECT_EQ(step->LeavesAutoZoom, each.LeavesAutoZoom) << each.To.x() << "," << each.To.y();
  }
  // 40 px right is two columns further into the past; 12 px down one tick.
  EXPECT_DOUBLE_EQ(pan.Move({340, 100}, Layout(), 100, 640)->View.ScrollCandles, 7);
  const auto down = pan.Move({300, 112}, Layout(), 100, 640);
  EXPECT_DOUBLE_EQ(down->View.VerticalOffsetTicks, 1);
  // Gives about 0.667, the scale at which zoom 1.2 draws the same 12 px rows as the fit did.
  EXPECT_DOUBLE_EQ(down->View.VerticalScale, 12 / (1.2 * 15));
  pan.End();
  EXPECT_FALSE(pan.Move({0, 0}, Layout(), 100, 640));
}

TEST(ViewGesturesTest, DraggingTheAxisKeepsTheScaleWithinItsBounds) {
  ScaleDrag drag;
  core::ChartView view;
  view.AutoZoom = true;
  drag.Start(200, view, 2);
  // Even without movement the result has left both automatic modes, and the scale is the 2 given
  // to Start.
  const auto start = drag.Move(200);
  ASSERT_TRUE(start);
  EXPECT_FALSE(start->AutoFit);
  EXPECT_FALSE(start->AutoZoom);
  EXPECT_DOUBLE_EQ(start->VerticalScale, 2);
  // 200 px up multiplies the scale by e. Later moves start again from 2, so reaching one bound
  // does not hold back the next move.
  EXPECT_NEAR(drag.Move(0)->VerticalScale, 2 * std::exp(1), 1e-9);  // up enlarges the rows
  EXPECT_DOUBLE_EQ(drag.Move(-5000)->VerticalScale, 100);
  EXPECT_DOUBLE_EQ(drag.Move(5000)->VerticalScale, 0.001);
}

TEST(ViewGesturesTest, TheWheelZoomsWithinItsBounds) {
  // The factor is 1.1 to the power of delta / 120, so -240 gives 1.1 to the power of -2.
  EXPECT_NEAR(ViewZoom::WheelFactor(120), 1.1, 1e-12);
  EXPECT_NEAR(ViewZoom::WheelFactor(-240), 1 / 1.21, 1e-12);
  EXPECT_NEAR(ViewZoom::WheelFactor(60), std::sqrt(1.1), 1e-12);  // half a notch on a touchpad

  core::ChartView view;
  view.Zoom = 2.9;
  const core::ChartView in = ViewZoom::BothAxes(view, 1.1, Layout(), 100, 640, true, {200, 150});
  // 2.9 * 1.1 = 3.19 is cut to 3. The vertical scale is worked out with the old zoom 2.9, so the
  // rows grow along with the zoom.
  EXPECT_DOUBLE_EQ(in.Zoom, 3);
  EXPECT_FALSE(in.AutoFit);
  EXPECT_DOUBLE_EQ(in.VerticalScale, 12 / (2.9 * 15));
  view.Zoom = 0.0105;
  // 0.0105 * 0.5 = 0.00525 is raised to the lower bound 0.01.
  EXPECT_DOUBLE_EQ(ViewZoom::BothAxes(view, 0.5, Layout(), 100, 640, true, {200, 150}).Zoom, 0.01);
  // Without a frame only the zoom changes.
  const core::ChartView bare = ViewZoom::BothAxes(view, 2, std::nullopt, 0, 640, false, {200, 150});
  EXPECT_TRUE(bare.AutoFit);
  EXPECT_DOUBLE_EQ(bare.Zoom, 0.021);

  core::ChartView fitted;
  fitted.Zoom = 1;
  fitted.AutoFit = true;
  const core::ChartView taller = ViewZoom::Vertically(fitted, 1.1, Layout(), 150);
  EXPECT_FALSE(taller.AutoFit);
  EXPECT_DOUBLE_EQ(taller.Zoom, 1);
  // A fitted view starts from the drawn rows: 12 / 15 = 0.8, times 1.1 is 0.88.
  EXPECT_NEAR(taller.VerticalScale, 1.1 * 12 / 15, 1e-12);
  fitted.AutoFit = false;
  fitted.VerticalScale = 99;
  // Without the fit the view's own scale is used: 99 * 1.1 = 108.9 is cut to 100, and 0.0011 * 0.5
  // below is raised to 0.001.
  EXPECT_DOUBLE_EQ(ViewZoom::Vertically(fitted, 1.1, Layout(), 150).VerticalScale, 100);
  fitted.VerticalScale = 0.0011;
  EXPECT_DOUBLE_EQ(ViewZoom::Vertically(fitted, 0.5, Layout(), 150).VerticalScale, 0.001);
}

}  // namespace
}  // namespace vc::app
