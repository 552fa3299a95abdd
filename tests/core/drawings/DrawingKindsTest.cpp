/*
 * Pins the per-kind rules of DrawingKinds: the table of names and flags, the style of a new
 * drawing, point normalisation, handle dragging, Fibonacci prices and distances on screen. The
 * functions under test take their whole input as arguments, so the tests share no state and can
 * run in any order. Point lists are pointer-like handles: comparing two handles asks whether it is
 * the same list, while comparing the dereferenced lists asks whether the points are equal. The
 * expectations use both forms, and swapping one for the other changes what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/drawings/DrawingKinds.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

TEST(DrawingKindsTest, TableOfKinds) {
  struct Row {
    DrawingKind kind;
    const char* label;
    int points;
    // Also the expected value of SupportsAlarm below, so a kind that supports only one of the two
    // would need a column of its own.
    bool text;
    bool line;
    bool position;
  };
  // The rows stand in the order of DrawingKinds::All, since both are walked with one index; a new
  // kind needs its row at the same position.
  const Row rows[] = {
      {DrawingKind::HorizontalLine, "Línea horizontal", 1, true, true, false},
      {DrawingKind::HorizontalRay, "Rayo horizontal", 1, true, true, false},
      {DrawingKind::TrendLine, "Línea de tendencia", 2, true, true, false},
      {DrawingKind::FibRetracement, "Retroceso Fibonacci", 2, false, false, false},
      {DrawingKind::FibExtension, "Extensión Fibonacci", 3, false, false, false},
      {DrawingKind::Rectangle, "Rectángulo", 2, true, false, false},
      {DrawingKind::Long, "Largo (compra) con riesgo y beneficio", 3, false, false, true},
      {DrawingKind::Short, "Corto (venta) con riesgo y beneficio", 3, false, false, true},
  };
  // Fatal on a mismatch, because the loop would otherwise index All past its end.
  ASSERT_EQ(DrawingKinds::All.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    // The expectations below sit on the same source lines for all rows, so a failure is only
    // traceable with the kind in its message.
    SCOPED_TRACE(ToString(row.kind));
    EXPECT_EQ(DrawingKinds::All[i], row.kind);
    EXPECT_EQ(DrawingKinds::Name(row.kind), ToString(row.kind));
    EXPECT_EQ(DrawingKinds::Label(row.kind), row.label);
    EXPECT_EQ(DrawingKinds::PointsNeeded(row.kind), row.points);
    EXPECT_EQ(DrawingKinds::SupportsText(row.kind), row.text);
    EXPECT_EQ(DrawingKinds::SupportsAlarm(row.kind), row.text);
    EXPECT_EQ(DrawingKinds::IsLine(row.kind), row.line);
    EXPECT_EQ(DrawingKinds::IsPosition(row.kind), row.position);
  }
  // A value outside the enum falls back to the rectangle's label and name, while ToString prints
  // the bare number.
  EXPECT_EQ(DrawingKinds::Label(static_cast<DrawingKind>(42)), "Rectángulo");
  EXPECT_EQ(DrawingKinds::Name(static_cast<DrawingKind>(42)), "Rectangle");
  EXPECT_EQ(ToString(static_cast<DrawingKind>(42)), "42");
  EXPECT_EQ(ToString(DrawingKind::FibExtension), "FibExtension");
}

TEST(DrawingKindsTest, StyleForNewKeepsAChangedStyle) {
  const DrawingStyle& standard = DrawingStyle::Default();
  // The cases below rest on these values: the colour for the kind replaces the standard one only
  // while the whole style still equals the default.
  EXPECT_EQ(standard, (DrawingStyle{"#f2cc60", 1.5, DrawingLineStyle::Solid, "#ffffff"}));
  EXPECT_EQ(DrawingKinds::StyleForNew(DrawingKind::TrendLine, standard).Color, "#1f6feb");
  EXPECT_EQ(DrawingKinds::StyleForNew(DrawingKind::Rectangle, standard),
            (DrawingStyle{"#1f6feb", 1.5, DrawingLineStyle::Solid, "#ffffff"}));
  EXPECT_EQ(DrawingKinds::StyleForNew(DrawingKind::Short, standard),
            (DrawingStyle{"#c9d1d9", 1.5, DrawingLineStyle::Solid, "#ffffff"}));
  // This kind has no colour of its own here, so the standard style comes back unchanged.
  EXPECT_EQ(DrawingKinds::StyleForNew(DrawingKind::FibRetracement, standard), standard);

  DrawingStyle wider = standard;
  // One changed member is enough to count as the user's style: with width 2 instead of 1.5 the
  // trend line keeps #f2cc60 and does not turn #1f6feb.
  wider.Width = 2;
  EXPECT_EQ(DrawingKinds::StyleForNew(DrawingKind::TrendLine, wider), wider);
  // Colours compare as texts: upper-case digits are a different style.
  DrawingStyle upper = standard;
  upper.Color = "#F2CC60";
  EXPECT_EQ(DrawingKinds::StyleForNew(DrawingKind::TrendLine, upper), upper);
}

TEST(DrawingKindsTest, NormalizeGivesPositionTargetsTheStopTime) {
  const DrawingPoint e{100, 50}, s{160, 48}, t{220, 55};
  const DrawingPointList three = MakePointList({e, s, t});
  const DrawingPointList normal = DrawingKinds::Normalize(DrawingKind::Long, three);
  // The target keeps its price 55 but takes the time of point 1, so 220 becomes 160.
  EXPECT_EQ(*normal, (std::vector<DrawingPoint>{e, s, {160, 55}}));
  EXPECT_NE(normal, three);
  // A position has three points; the fourth, {1, 1}, is cut off.
  EXPECT_EQ(*DrawingKinds::Normalize(DrawingKind::Short, MakePointList({e, s, t, {1, 1}})),
            (std::vector<DrawingPoint>{e, s, {160, 55}}));
  // Fewer points, or another kind: the very same list.
  const DrawingPointList two = MakePointList({e, s});
  EXPECT_EQ(DrawingKinds::Normalize(DrawingKind::Long, two), two);
  // Three points alone do not make a position: the extension keeps its third time, 220.
  EXPECT_EQ(DrawingKinds::Normalize(DrawingKind::FibExtension, three), three);
}

TEST(DrawingKindsTest, MoveHandleOfAPositionMovesTheSharedRightEdge) {
  // Stop and target already share the time 160, the form Normalize produces.
  const DrawingPoint e{100, 50}, s{160, 48}, t{160, 55};
  const DrawingPointList points = MakePointList({e, s, t});
  // The target dragged left of the entry: both times stop at the entry's.
  EXPECT_EQ(*DrawingKinds::MoveHandle(DrawingKind::Short, points, 2, {40, 57}),
            (std::vector<DrawingPoint>{e, {100, 48}, {100, 57}}));
  // Dragging the stop from 160 to 300 takes the target's time along; the target's price 55 stays.
  EXPECT_EQ(*DrawingKinds::MoveHandle(DrawingKind::Long, points, 1, {300, 47}),
            (std::vector<DrawingPoint>{e, {300, 47}, {300, 55}}));
  // The entry alone.
  EXPECT_EQ(*DrawingKinds::MoveHandle(DrawingKind::Long, points, 0, {200, 51}),
            (std::vector<DrawingPoint>{{200, 51}, s, t}));
  // Other kinds replace just the dragged point, and its time is not held at the first point's: 1
  // is accepted although the first point is at 100.
  EXPECT_EQ(*DrawingKinds::MoveHandle(DrawingKind::TrendLine, MakePointList({e, s}), 1, {1, 2}),
            (std::vector<DrawingPoint>{e, {1, 2}}));
  // The list holds three points, so 3 is the first index past its end.
  EXPECT_THROW(DrawingKinds::MoveHandle(DrawingKind::TrendLine, points, 3, e),
               ArgumentOutOfRangeError);
  EXPECT_THROW(DrawingKinds::MoveHandle(DrawingKind::TrendLine, points, -1, e),
               ArgumentOutOfRangeError);
  EXPECT_EQ(points->size(), 3u);  // the original list is untouched
  EXPECT_EQ((*points)[2], t);
}

TEST(DrawingKindsTest, FibonacciLevels) {
  // Retracement prices run back from the second point: 110 - 0.38 * (110 - 100) = 106.2.
  const auto retracement = DrawingKinds::FibonacciLevels(
      DrawingKind::FibRetracement, std::vector<DrawingPoint>{{0, 100}, {60, 110}});
  const double expected_retracement[][2] = {
      {0.38, 106.2}, {0.5, 105}, {0.61, 103.9}, {0.79, 102.1}};
  ASSERT_EQ(retracement.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // Ratios are compared exactly, but prices come out of floating-point arithmetic and need a
    // tolerance.
    EXPECT_EQ(retracement[i].Ratio, expected_retracement[i][0]);
    EXPECT_NEAR(retracement[i].Price, expected_retracement[i][1], 1e-9);
  }
  // Extension prices add the first move to the third point: 105 + 1.68 * (110 - 100) = 121.8.
  const auto extension = DrawingKinds::FibonacciLevels(
      DrawingKind::FibExtension, std::vector<DrawingPoint>{{0, 100}, {60, 110}, {120, 105}});
  const double expected_extension[][2] = {{1, 115}, {1.68, 121.8}, {2, 125}};
  ASSERT_EQ(extension.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(extension[i].Ratio, expected_extension[i][0]);
    EXPECT_NEAR(extension[i].Price, expected_extension[i][1], 1e-9);
  }
  // Too few points for the kind, or a kind without levels, gives an empty result and no error.
  EXPECT_TRUE(DrawingKinds::FibonacciLevels(DrawingKind::FibExtension,
                                            std::vector<DrawingPoint>{{0, 100}, {60, 110}})
                  .empty());
  EXPECT_TRUE(DrawingKinds::FibonacciLevels(DrawingKind::FibRetracement,
                                            std::vector<DrawingPoint>{{0, 100}})
                  .empty());
  EXPECT_TRUE(DrawingKinds::FibonacciLevels(DrawingKind::TrendLine,
                                            std::vector<DrawingPoint>{{0, 100}, {60, 110}})
                  .empty());
}

TEST(DrawingKindsTest, DistanceToSegments) {
  const ScreenSegment segment{{0, 0}, {10, 0}};
  EXPECT_EQ(DrawingKinds::DistanceToSegment({5, 3}, segment), 3);           // over the segment
  // The nearest point is the end (0, 0), and the 3-4-5 triangle makes the distance exactly 5, so
  // no tolerance is needed.
  EXPECT_EQ(DrawingKinds::DistanceToSegment({-3, 4}, segment), 5);          // beyond its start
  EXPECT_EQ(DrawingKinds::DistanceToSegment({13, -4}, segment), 5);         // beyond its end
  // Projecting onto a segment divides by its squared length, which is 0 here; the distance to the
  // single point is expected instead.
  EXPECT_EQ(DrawingKinds::DistanceToSegment({3, 4}, {{0, 0}, {0, 0}}), 5);  // no length
  // The foot of the perpendicular is (5, 5), which gives sqrt(25 + 25).
  EXPECT_NEAR(DrawingKinds::DistanceToSegment({0, 10}, {{0, 0}, {10, 10}}), std::sqrt(50.0), 1e-12);
  const ScreenSegment both[] = {segment, {{0, 10}, {10, 10}}};
  // The smallest distance wins: 8 to the segment at y = 0, 2 to the one at y = 10.
  EXPECT_EQ(DrawingKinds::DistanceToSegments({5, 8}, both), 2);
  // With no segments the result is infinity, which fails a comparison against any finite limit.
  EXPECT_EQ(DrawingKinds::DistanceToSegments({5, 8}, {}), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace vc::core
