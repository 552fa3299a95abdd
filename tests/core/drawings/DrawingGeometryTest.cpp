#include <gtest/gtest.h>

#include <vector>

#include "core/drawings/DrawingGeometry.h"
#include "core/drawings/DrawingKinds.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

constexpr double kBar = 100;
constexpr double kRight = 1000;

// Ten 100 s candles from time 0; columns every 100 px from x = 0 with bodies of 10 px, so time
// t maps to x = t + 5; rows of 10 px from 100.00 down, so price p maps to
// y = (400 - p / 0.25) x 10 + 5.
FootprintLayout Layout() {
  FootprintLayout layout;
  layout.StartIndex = 0;
  layout.EndIndex = 10;
  layout.ColumnPitch = 100;
  layout.ColumnWidth = 98;
  layout.BodyWidth = 10;
  layout.Width = 1078;
  layout.AxisLeft = kRight;
  layout.RowHeight = 10;
  layout.PlotHeight = 500;
  layout.HighestTicks = 400;
  layout.LowestTicks = 351;
  layout.TickSize = 0.25;
  return layout;
}

const CandleList& Candles() {
  static const CandleList candles = test::MakeFlatCandles(10, 0, kBar, 99);
  return candles;
}

OverlayProjection Projection() { return OverlayProjection(Candles(), Layout(), kBar); }

DrawingPtr Make(DrawingKind kind, std::vector<DrawingPoint> points) {
  auto drawing = std::make_shared<Drawing>();
  drawing->Kind = kind;
  drawing->Points = MakePointList(std::move(points));
  return drawing;
}

DrawingPtr HitAt(std::vector<DrawingPtr> drawings, double x, double y) {
  return DrawingGeometry::HitTest(drawings, Projection(), kRight, x, y);
}

TEST(DrawingGeometryTest, ToScreenUsesTheBodyCentreAndTheRowCentre) {
  EXPECT_EQ(DrawingGeometry::ToScreen({300, 99}, Projection()), (ScreenPoint{305, 45}));
  EXPECT_EQ(DrawingGeometry::ToScreen({330, 98.5}, Projection()), (ScreenPoint{335, 65}));
}

TEST(DrawingGeometryTest, SegmentsOfEachKind) {
  const OverlayProjection projection = Projection();
  using Segments = std::vector<ScreenSegment>;
  EXPECT_EQ(DrawingGeometry::Segments(*Make(DrawingKind::HorizontalLine, {{300, 99}}), projection,
                                      kRight),
            (Segments{{{0, 45}, {kRight, 45}}}));
  EXPECT_EQ(
      DrawingGeometry::Segments(*Make(DrawingKind::HorizontalRay, {{300, 99}}), projection, kRight),
      (Segments{{{305, 45}, {kRight, 45}}}));
  EXPECT_EQ(DrawingGeometry::Segments(*Make(DrawingKind::TrendLine, {{0, 99}, {300, 98}}),
                                      projection, kRight),
            (Segments{{{5, 45}, {305, 85}}}));
  // A rectangle's four edges, whichever corner came first.
  EXPECT_EQ(DrawingGeometry::Segments(*Make(DrawingKind::Rectangle, {{240, 98.5}, {60, 99.5}}),
                                      projection, kRight),
            (Segments{{{65, 25}, {245, 25}},
                      {{245, 25}, {245, 65}},
                      {{245, 65}, {65, 65}},
                      {{65, 65}, {65, 25}}}));
  // A long position whose stop lies left of its entry: the box is still 40 px wide.
  EXPECT_EQ(DrawingGeometry::Segments(
                *Make(DrawingKind::Long, {{300, 99}, {240, 98.5}, {240, 100}}), projection, kRight),
            (Segments{{{305, 5}, {345, 5}},
                      {{345, 5}, {345, 65}},
                      {{345, 65}, {305, 65}},
                      {{305, 65}, {305, 5}},
                      {{305, 45}, {345, 45}}}));
  // Too few points: nothing.
  EXPECT_TRUE(
      DrawingGeometry::Segments(*Make(DrawingKind::TrendLine, {{0, 99}}), projection, kRight)
          .empty());
  EXPECT_TRUE(
      DrawingGeometry::Segments(*Make(DrawingKind::Short, {{0, 99}}), projection, kRight).empty());
  EXPECT_TRUE(DrawingGeometry::Segments(*Make(DrawingKind::HorizontalLine, {}), projection, kRight)
                  .empty());
}

TEST(DrawingGeometryTest, FibonacciSegmentsAndSpan) {
  const OverlayProjection projection = Projection();
  const DrawingPtr retracement = Make(DrawingKind::FibRetracement, {{240, 98}, {60, 99}});
  const auto segments = DrawingGeometry::Segments(*retracement, projection, kRight);
  ASSERT_EQ(segments.size(), 5u);  // the anchor line and four levels
  EXPECT_EQ(segments[0], (ScreenSegment{{245, 85}, {65, 45}}));
  const auto levels = DrawingKinds::FibonacciLevels(retracement->Kind, *retracement->Points);
  for (size_t i = 0; i < levels.size(); ++i) {
    const double y = projection.YOfPrice(levels[i].Price);
    EXPECT_EQ(segments[i + 1], (ScreenSegment{{65, y}, {kRight, y}}));  // from the leftmost anchor
  }

  const DrawingPtr extension = Make(DrawingKind::FibExtension, {{0, 98}, {120, 99}, {300, 98.5}});
  const auto extension_segments = DrawingGeometry::Segments(*extension, projection, kRight);
  ASSERT_EQ(extension_segments.size(), 5u);  // two anchor lines and three levels
  EXPECT_EQ(extension_segments[1], (ScreenSegment{{125, 45}, {305, 65}}));
  EXPECT_EQ(extension_segments[2].Start.X, 305);  // from the third anchor

  const ScreenPoint two[] = {{10, 0}, {20, 0}};
  EXPECT_FALSE(DrawingGeometry::FibonacciSpan(*extension, two, kRight));
  EXPECT_EQ(DrawingGeometry::FibonacciSpan(*retracement, two, kRight),
            (HorizontalSpan{10, kRight}));
  EXPECT_FALSE(DrawingGeometry::FibonacciSpan(*Make(DrawingKind::TrendLine, {}), two, kRight));
  // An extension still being placed has its anchor line only.
  EXPECT_EQ(DrawingGeometry::Segments(*Make(DrawingKind::FibExtension, {{0, 98}, {120, 99}}),
                                      projection, kRight)
                .size(),
            1u);
}

TEST(DrawingGeometryTest, LinesAreHitAlongTheirSegmentsOnly) {
  const DrawingPtr line = Make(DrawingKind::HorizontalLine, {{300, 99}});
  EXPECT_EQ(HitAt({line}, 2, 45), line);  // left of its own point
  EXPECT_EQ(HitAt({line}, 995, 52), line);
  EXPECT_EQ(HitAt({line}, 500, 53), nullptr);  // 8 px away

  const DrawingPtr ray = Make(DrawingKind::HorizontalRay, {{300, 99}});
  EXPECT_EQ(HitAt({ray}, 600, 45), ray);
  EXPECT_EQ(HitAt({ray}, 299, 45), ray);  // 6 px before its start
  EXPECT_EQ(HitAt({ray}, 200, 45), nullptr);

  // From (5, 45) to (305, 85): hit within 7 px, not on its extension.
  const DrawingPtr trend = Make(DrawingKind::TrendLine, {{0, 99}, {300, 98}});
  const double nx = -40 / std::sqrt(300.0 * 300 + 40 * 40);
  const double ny = 300 / std::sqrt(300.0 * 300 + 40 * 40);
  EXPECT_EQ(HitAt({trend}, 155 + 6.9 * nx, 65 + 6.9 * ny), trend);
  EXPECT_EQ(HitAt({trend}, 155 + 7.1 * nx, 65 + 7.1 * ny), nullptr);
  EXPECT_EQ(HitAt({trend}, 380, 95), nullptr);  // on the line beyond its end point

  // Only the outline of a box counts.
  const DrawingPtr box = Make(DrawingKind::Rectangle, {{60, 99.5}, {240, 98.5}});
  EXPECT_EQ(HitAt({box}, 175, 45), nullptr);
  EXPECT_EQ(HitAt({box}, 175, 30), box);
  EXPECT_EQ(HitAt({box}, 70, 45), box);
}

TEST(DrawingGeometryTest, HitTestPrefersTheNearestAndOnTiesTheLaterDrawing) {
  const DrawingPtr first = Make(DrawingKind::HorizontalLine, {{0, 99}});
  const DrawingPtr second = Make(DrawingKind::HorizontalLine, {{0, 99}});
  EXPECT_EQ(HitAt({first, second}, 500, 47).get(), second.get());
  EXPECT_EQ(HitAt({second, first}, 500, 47).get(), first.get());
  // A nearer earlier drawing beats a farther later one.
  const DrawingPtr below = Make(DrawingKind::HorizontalLine, {{0, 98.75}});  // y = 55
  EXPECT_EQ(HitAt({first, below}, 500, 49).get(), first.get());
  EXPECT_EQ(HitAt({first, below}, 500, 51).get(), below.get());
  EXPECT_EQ(HitAt({}, 500, 45), nullptr);
  EXPECT_EQ(DrawingGeometry::DistanceTo(*below, Projection(), kRight, {500, 49}), 6);
}

TEST(DrawingGeometryTest, HandleAtReachesNinePixels) {
  const DrawingPtr trend = Make(DrawingKind::TrendLine, {{300, 99}, {300, 99}});  // (305, 45)
  const OverlayProjection projection = Projection();
  EXPECT_EQ(DrawingGeometry::HandleAt(*trend, projection, 314, 54), 0);  // first match wins
  EXPECT_EQ(DrawingGeometry::HandleAt(*trend, projection, 296, 36), 0);
  EXPECT_EQ(DrawingGeometry::HandleAt(*trend, projection, 314.5, 45), std::nullopt);
  EXPECT_EQ(DrawingGeometry::HandleAt(*trend, projection, 305, 35.5), std::nullopt);
  const DrawingPtr apart = Make(DrawingKind::TrendLine, {{0, 99}, {300, 98}});
  EXPECT_EQ(DrawingGeometry::HandleAt(*apart, projection, 305, 85), 1);
  EXPECT_EQ(DrawingGeometry::HandleAt(*apart, projection, 150, 60), std::nullopt);
}

TEST(DrawingGeometryTest, PointAtSnapsToColumnsAndRows) {
  const FootprintLayout layout = Layout();
  struct Case {
    double x;
    double y;
    DrawingPoint point;
  };
  const Case cases[] = {
      {305, 45, {300, 99}},      {330, 47, {300, 99}},
      {255, 50, {200, 99}},       // column 2.5 and row 395.5: halves to even
      {355, 60, {400, 98.5}},     // column 3.5 and row 394.5
      {5 - 200, 5, {-200, 100}},  // whole bars before the first candle
      {1205, 5, {1200, 100}},     // and after the last one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(DrawingGeometry::PointAt(Candles(), layout, kBar, c.x, c.y), c.point);
  }
  // Scrolled into the past with empty columns in front: columns count from the first candle.
  FootprintLayout padded = layout;
  padded.StartIndex = 0;
  padded.LeftPadColumns = 2;
  EXPECT_EQ(DrawingGeometry::PointAt(Candles(), padded, kBar, 205, 45), (DrawingPoint{0, 99}));
  EXPECT_EQ(DrawingGeometry::PointAt(CandleList::Empty(), layout, kBar, 305, 45), std::nullopt);
}

}  // namespace
}  // namespace vc::core
