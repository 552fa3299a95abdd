/*
 * Checks a parser that turns SVG path data into a QPainterPath. The tests look at the result
 * through its bounds, end position and elements, and cover arcs, repeated and relative commands,
 * closing and malformed text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "VelmorinCharts.App/dialogs/PathData.h"

namespace vc::app {
namespace {

TEST(PathDataTest, CircleFromTwoArcsFillsItsBox) {
  // Both arcs are half circles of radius 6 around (8,8), so the box runs from 2 to 14 on each
  // axis.
  const QPainterPath circle = ParsePathData(u"M2,8 A6,6 0 1 0 14,8 A6,6 0 1 0 2,8 Z");
  const QRectF bounds = circle.boundingRect();
  EXPECT_NEAR(bounds.left(), 2, 0.01);
  EXPECT_NEAR(bounds.top(), 2, 0.01);
  EXPECT_NEAR(bounds.width(), 12, 0.01);
  EXPECT_NEAR(bounds.height(), 12, 0.01);
  EXPECT_NEAR(circle.pointAtPercent(0.25).y(), 14, 0.05);  // sweep 0 goes through the bottom
}

TEST(PathDataTest, LargeArcGoesTheLongWay) {
  // Three quarters of a circle of radius 5 around (8,8), from the right to the top.
  const QPainterPath arc = ParsePathData(u"M13,8 A5,5 0 1 1 8,3");
  // The short arc would stay right of x 8 and above y 8; reaching 3 and 13 proves that the large
  // arc flag is obeyed.
  const QRectF bounds = arc.boundingRect();
  EXPECT_NEAR(bounds.left(), 3, 0.01);
  EXPECT_NEAR(bounds.bottom(), 13, 0.01);
  EXPECT_NEAR(arc.currentPosition().x(), 8, 1e-9);
  EXPECT_NEAR(arc.currentPosition().y(), 3, 1e-9);
}

TEST(PathDataTest, RepeatedPairsRelativeCommandsAndSubpaths) {
  const QPainterPath chart = ParsePathData(u"M0,70 L30,52 50,62 80,30 M0,90 L40,80");
  EXPECT_EQ(chart.elementCount(), 6);
  EXPECT_EQ(chart.elementAt(3).x, 80);
  EXPECT_TRUE(chart.elementAt(4).isMoveTo());

  // The points are (1,1), (3,1), (4,1), (4,2) and (4,1.5). The last number has no letter of its
  // own and repeats the v.
  const QPainterPath relative = ParsePathData(u"m1,1 l2,0 h1 v1 -0.5");
  EXPECT_EQ(relative.currentPosition(), QPointF(4, 1.5));
  EXPECT_EQ(relative.elementCount(), 5);
  // The e belongs to the number 1e1, which is 10, and is not read as a command.
  EXPECT_EQ(ParsePathData(u"M1e1,2").currentPosition(), QPointF(10, 2));

  const QPainterPath moves = ParsePathData(u"M1,1 2,2 3,3");  // pairs after a move are lines
  EXPECT_TRUE(moves.elementAt(1).isLineTo());
}

TEST(PathDataTest, AnArcWhoseSizeOverflowsEndsAsALine) {
  // A radius of 1e-200 squares to 0: the radii scale up to infinity and the centre is undefined.
  const QPainterPath path = ParsePathData(u"M0,0 A5,1e-200 0 1 1 0,1e100");
  EXPECT_EQ(path.currentPosition(), QPointF(0, 1e100));
  for (int i = 0; i < path.elementCount(); ++i) {
    EXPECT_TRUE(std::isfinite(path.elementAt(i).x) && std::isfinite(path.elementAt(i).y));
  }
}

TEST(PathDataTest, CloseReturnsToTheSubpathStart) {
  const QPainterPath triangle = ParsePathData(u"M8,2.5 L13.5,13 H2.5 Z M8,6");
  // Element 3 is the line that closing adds back to the start; the later move comes after it.
  EXPECT_EQ(triangle.elementAt(3).x, 8);
  EXPECT_EQ(triangle.elementAt(3).y, 2.5);
}

TEST(PathDataTest, MalformedDataThrows) {
  // In order: a command without its numbers, an unknown letter, an arc flag other than 0 or 1, a
  // point without digits, and numbers before any command. Empty text is not an error and gives an
  // empty path.
  for (const char16_t* bad : {u"M2,8 L", u"X1,2", u"M1,1 A5,5 0 2 0 3,3", u"M1,1 L2,.", u"1,1"}) {
    EXPECT_THROW(ParsePathData(bad), std::invalid_argument)
        << QString::fromUtf16(bad).toStdString();
  }
  EXPECT_TRUE(ParsePathData(u"").isEmpty());
}

}  // namespace
}  // namespace vc::app
