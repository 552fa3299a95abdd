/*
 * Checks how dragging and placing change chart drawings, without any widget. A drag is created
 * from the pressed drawing and fed pointer positions through Step, which gives back a new drawing
 * list and selection, or nothing when there is nothing to change. A placement collects points
 * through Add until the kind has enough of them, then hands over the finished drawing and empties
 * itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VelmorinCharts.App/chart/DrawingDrag.h"
#include "VelmorinCharts.App/chart/DrawingPlacement.h"
#include "core/drawings/DrawingKinds.h"

namespace vc::app {
namespace {

// The line spans 120 in time and 2 in price, so the shifts expected below can be checked by adding
// to 1000/5000 and 1120/5002.
core::DrawingPtr TrendLine(bool alarm_fired) {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Kind = core::DrawingKind::TrendLine;
  drawing->Points = core::MakePointList({{1000, 5000}, {1120, 5002}});
  drawing->AlarmFired = alarm_fired;
  return drawing;
}

core::DrawingList ListOf(std::vector<core::DrawingPtr> drawings) {
  return std::make_shared<const std::vector<core::DrawingPtr>>(std::move(drawings));
}

// The press is at 1060/5001. The step to 1120/5002 shifts by 60 and 1, so the copy starts at
// 1060/5001 and ends at 1180/5003. The original stays first in the list with its own points, and
// the copy is appended and selected.
TEST(DrawingDragTest, ABodyDragWithCtrlLeavesTheDrawingAndMovesACopyWithItsAlarmArmed) {
  const core::DrawingPtr pressed = TrendLine(true);
  DrawingDrag drag = DrawingDrag::Body(pressed, core::DrawingPoint{1060, 5001}, true);

  const auto first = drag.Step({1120, 5002}, ListOf({pressed}), pressed);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->Drawings->size(), 2u);
  EXPECT_EQ((*first->Drawings)[0], pressed);
  const core::DrawingPtr copy = (*first->Drawings)[1];
  EXPECT_EQ(first->Selected, copy);
  EXPECT_FALSE(copy->AlarmFired);
  EXPECT_EQ(*copy->Points, (std::vector<core::DrawingPoint>{{1060, 5001}, {1180, 5003}}));
  EXPECT_TRUE(drag.Moved());

  // Further steps move the copy only.
  const auto second = drag.Step({1180, 5002}, first->Drawings, first->Selected);
  // The pointer is now 120 and 1 away from the press, so the first point is 1120/5001. The list
  // still has two entries: the copy is made on the first step only, and each step must be given
  // the list and selection returned by the one before.
  ASSERT_TRUE(second);
  ASSERT_EQ(second->Drawings->size(), 2u);
  EXPECT_EQ((*second->Drawings)[0], pressed);
  EXPECT_EQ(*second->Selected->Points,
            (std::vector<core::DrawingPoint>{{1120, 5001}, {1240, 5003}}));
}

TEST(DrawingDragTest, AStepToTheSamePointChangesNothing) {
  const core::DrawingPtr drawing = TrendLine(false);
  // Index 1 is the end point, already at 1120/5002. Stepping there returns nothing and leaves
  // Moved false, so a press without a real movement can be told from a drag.
  DrawingDrag handle = DrawingDrag::Handle(drawing, 1);
  EXPECT_FALSE(handle.Step({1120, 5002}, ListOf({drawing}), drawing));
  EXPECT_FALSE(handle.Moved());
  const auto moved = handle.Step({1180, 5004}, ListOf({drawing}), drawing);
  ASSERT_TRUE(moved);
  EXPECT_TRUE(handle.Moved());
  EXPECT_EQ((*moved->Selected->Points)[0], (core::DrawingPoint{1000, 5000}));
  EXPECT_EQ((*moved->Selected->Points)[1], (core::DrawingPoint{1180, 5004}));

  DrawingDrag body = DrawingDrag::Body(drawing, core::DrawingPoint{1000, 5000}, false);
  EXPECT_FALSE(body.Step({1000, 5000}, ListOf({drawing}), drawing));
  EXPECT_FALSE(body.Moved());
  // A drawing that left the chart meanwhile is not brought back.
  EXPECT_FALSE(body.Step({1060, 5000}, ListOf({}), drawing));
}

// A trend line needs two points: the first Add returns null and the second returns the drawing. A
// preview is refused until a first point exists, because there is nothing to draw from.
TEST(DrawingDragTest, APlacementGivesTheDrawingOnceItHasAllItsPoints) {
  DrawingPlacement placement;
  core::DrawingStyle style;
  EXPECT_FALSE(placement.Preview({1, 1}));
  EXPECT_FALSE(placement.Add(core::DrawingKind::TrendLine, {1000, 5000}, style));
  EXPECT_TRUE(placement.Preview({1060, 5001}));
  ASSERT_TRUE(placement.PreviewDrawing(core::DrawingKind::TrendLine, style));
  const core::DrawingPtr done = placement.Add(core::DrawingKind::TrendLine, {1120, 5002}, style);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->Points->size(), 2u);
  EXPECT_TRUE(done->Alarm);
  EXPECT_FALSE(done->Locked);
  // The finished placement is empty again, so the next click starts a new drawing and does not
  // extend the last one.
  EXPECT_TRUE(placement.Points().empty());
  EXPECT_FALSE(placement.PreviewPoint());
}

}  // namespace
}  // namespace vc::app
