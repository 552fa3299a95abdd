#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "core/drawings/DrawingKind.h"
#include "core/drawings/DrawingPoint.h"
#include "core/drawings/DrawingStyle.h"
#include "core/drawings/ScreenPoint.h"

namespace vc::core {

// One Fibonacci level line: its ratio and the price it lies at.
struct FibonacciLevel {
  double Ratio = 0;
  double Price = 0;

  bool operator==(const FibonacciLevel& other) const {
    return SameDouble(Ratio, other.Ratio) && SameDouble(Price, other.Price);
  }
};

// What each drawing kind takes and the pure operations on anchor points. A position drawing
// (Long, Short) has the entry as point 0, the stop as point 1 and the target as point 2; the
// stop and the target share one time, the right edge of the position box.
class DrawingKinds {
 public:
  // Every kind, in the order of their numbers.
  static constexpr std::array<DrawingKind, 8> All = {
      DrawingKind::HorizontalLine, DrawingKind::HorizontalRay, DrawingKind::TrendLine,
      DrawingKind::FibRetracement, DrawingKind::FibExtension,  DrawingKind::Rectangle,
      DrawingKind::Long,           DrawingKind::Short,
  };
  static constexpr double RetracementRatios[] = {0.38, 0.5, 0.61, 0.79};
  static constexpr double ExtensionRatios[] = {1.0, 1.68, 2.0};

  // 1, 2 or 3.
  static int PointsNeeded(DrawingKind kind);
  // The Spanish name of the tool; "Rectángulo" for a value outside the enumeration.
  static std::string_view Label(DrawingKind kind);
  // The member name ("FibRetracement"); "Rectangle" for a value outside the enumeration.
  static std::string_view Name(DrawingKind kind);
  static bool IsLine(DrawingKind kind);      // horizontal line, ray, trend line
  static bool IsPosition(DrawingKind kind);  // long or short
  static bool SupportsText(DrawingKind kind);
  static bool SupportsAlarm(DrawingKind kind);

  // The style of a new drawing while the user's current style is `style`: a style the user
  // changed is kept; the untouched default gives lines and rectangles the line colour and
  // positions the position colour, and leaves the Fibonacci kinds as they are.
  static DrawingStyle StyleForNew(DrawingKind kind, const DrawingStyle& style);

  // For a position with at least three points, a new list of exactly three in which the target
  // takes the stop's time; any other list is returned as it is (the same object).
  static DrawingPointList Normalize(DrawingKind kind, const DrawingPointList& points);

  // The list with the point at `index` replaced by `point`. Dragging the stop or the target of
  // a position moves the shared right edge of both, never left of the entry. Throws
  // ArgumentOutOfRangeError for an index outside the list.
  static DrawingPointList MoveHandle(DrawingKind kind, const DrawingPointList& points, int index,
                                     const DrawingPoint& point);

  // The levels in ratio order: for a retracement (2 points) P1 - (P1 - P0) x ratio over
  // RetracementRatios, for an extension (3 points) P2 + ratio x (P1 - P0) over ExtensionRatios;
  // empty for anything else.
  static std::vector<FibonacciLevel> FibonacciLevels(DrawingKind kind,
                                                     std::span<const DrawingPoint> points);

  // Distance in pixels from a point to the nearest point of a segment (to Start when the
  // segment has no length).
  static double DistanceToSegment(const ScreenPoint& point, const ScreenSegment& segment);
  // The smallest distance to any of the segments; positive infinity when there are none.
  static double DistanceToSegments(const ScreenPoint& point,
                                   std::span<const ScreenSegment> segments);
};

}  // namespace vc::core
