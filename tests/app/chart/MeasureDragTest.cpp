#include <gtest/gtest.h>

#include "VelmorinCharts.App/chart/MeasureDrag.h"

namespace vc::app {
namespace {

TEST(MeasureDragTest, AMeasurementLastsFromStartToEnd) {
  MeasureDrag drag;
  EXPECT_EQ(drag.View(0.25, 12.5, 60), nullptr);
  drag.Move({120, 5001});  // no drag yet: nothing to follow
  EXPECT_FALSE(drag.Current().has_value());

  drag.Start({0, 5000});
  const auto start = drag.View(0.25, 12.5, 60);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->Origin, (core::DrawingPoint{0, 5000}));
  EXPECT_EQ(start->Current, start->Origin);
  EXPECT_EQ(start->Result.Ticks, 0);

  drag.Move({120, 5002.5});
  const auto moved = drag.View(0.25, 12.5, 60);
  EXPECT_EQ(moved->Result, (core::Measurement{10, 125, 0.05, 120, 2}));
  // Frames of an unchanged drag share one measurement; another chart scale makes a new one.
  EXPECT_EQ(drag.View(0.25, 12.5, 60), moved);
  drag.Move({120, 5002.5});
  EXPECT_EQ(drag.View(0.25, 12.5, 60), moved);
  EXPECT_EQ(drag.View(0.25, 1.25, 60)->Result.Dollars, 12.5);

  drag.End();
  EXPECT_FALSE(drag.Origin().has_value());
  EXPECT_EQ(drag.View(0.25, 12.5, 60), nullptr);
}

}  // namespace
}  // namespace vc::app
