/*
 * Holds the rules that depend on a drawing's kind, plus the distance arithmetic behind hit
 * testing. The switches answer what a kind takes and is called, and the predicates build on one
 * another, so widening IsLine also widens SupportsText, SupportsAlarm and the colour choice in
 * StyleForNew. The functions on points keep no state and leave their input untouched: a change
 * comes back as a new list.
 */
#include "core/drawings/DrawingKinds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/util/Errors.h"

namespace vc::core {

int DrawingKinds::PointsNeeded(DrawingKind kind) {
  switch (kind) {
    case DrawingKind::HorizontalLine:
    case DrawingKind::HorizontalRay:
      return 1;
    case DrawingKind::FibExtension:
    case DrawingKind::Long:
    case DrawingKind::Short:
      return 3;
    default:
      // Trend line, retracement and rectangle land here, as does a value outside the enumeration.
      // DrawingStore::Parse demands exactly this count, so changing it makes stored drawings of
      // that kind unreadable.
      return 2;
  }
}

std::string_view DrawingKinds::Label(DrawingKind kind) {
  switch (kind) {
    case DrawingKind::HorizontalLine:
      return "Línea horizontal";
    case DrawingKind::HorizontalRay:
      return "Rayo horizontal";
    case DrawingKind::TrendLine:
      return "Línea de tendencia";
    case DrawingKind::FibRetracement:
      return "Retroceso Fibonacci";
    case DrawingKind::FibExtension:
      return "Extensión Fibonacci";
    case DrawingKind::Long:
      return "Largo (compra) con riesgo y beneficio";
    case DrawingKind::Short:
      return "Corto (venta) con riesgo y beneficio";
    case DrawingKind::Rectangle:
      break;
  }
  return "Rectángulo";
}

std::string_view DrawingKinds::Name(DrawingKind kind) {
  switch (kind) {
    case DrawingKind::HorizontalLine:
      return "HorizontalLine";
    case DrawingKind::HorizontalRay:
      return "HorizontalRay";
    case DrawingKind::TrendLine:
      return "TrendLine";
    case DrawingKind::FibRetracement:
      return "FibRetracement";
    case DrawingKind::FibExtension:
      return "FibExtension";
    case DrawingKind::Long:
      return "Long";
    case DrawingKind::Short:
      return "Short";
    case DrawingKind::Rectangle:
      break;
  }
  return "Rectangle";
}

bool DrawingKinds::IsLine(DrawingKind kind) {
  return kind == DrawingKind::HorizontalLine || kind == DrawingKind::HorizontalRay ||
         kind == DrawingKind::TrendLine;
}

bool DrawingKinds::IsPosition(DrawingKind kind) {
  return kind == DrawingKind::Long || kind == DrawingKind::Short;
}

bool DrawingKinds::SupportsText(DrawingKind kind) {
  return IsLine(kind) || kind == DrawingKind::Rectangle;
}

bool DrawingKinds::SupportsAlarm(DrawingKind kind) { return SupportsText(kind); }

DrawingStyle DrawingKinds::StyleForNew(DrawingKind kind, const DrawingStyle& style) {
  // The test is by value, so a user who picks exactly the default settings is treated as not
  // having changed them.
  if (!(style == DrawingStyle::Default())) return style;
  DrawingStyle result = style;
  if (IsLine(kind) || kind == DrawingKind::Rectangle) {
    result.Color = DrawingStyle::LineColor;
  } else if (IsPosition(kind)) {
    result.Color = DrawingStyle::PositionLineColor;
  }
  return result;
}

DrawingPointList DrawingKinds::Normalize(DrawingKind kind, const DrawingPointList& points) {
  // Returning the same pointer matters because drawings compare their lists by identity. For a
  // position, (10, 100), (20, 90), (30, 130) becomes (10, 100), (20, 90), (20, 130): the stop's
  // time wins.
  if (!IsPosition(kind) || !points || points->size() < 3) return points;
  const std::vector<DrawingPoint>& p = *points;
  return MakePointList({p[0], p[1], DrawingPoint{p[1].Time, p[2].Price}});
}

DrawingPointList DrawingKinds::MoveHandle(DrawingKind kind, const DrawingPointList& points,
                                          int index, const DrawingPoint& point) {
  // A null list counts as empty, so every index throws before the list is dereferenced.
  const size_t count = points ? points->size() : 0;
  if (index < 0 || static_cast<size_t>(index) >= count) throw ArgumentOutOfRangeError("index");
  std::vector<DrawingPoint> moved = *points;
  moved[static_cast<size_t>(index)] = point;
  // Moving the entry (index 0) skips this branch and leaves the stop and target where they were,
  // even if the entry passes their time.
  if (IsPosition(kind) && (index == 1 || index == 2) && count >= 3) {
    // The stop and the target share the box's right edge, which never passes the entry.
    const double right = std::max(point.Time, moved[0].Time);
    // The dragged point's new price is already in `moved`; the other keeps its own. With the entry
    // at time 100, a stop dragged to time 50 puts both at 100. Points beyond the third are
    // dropped.
    return MakePointList(
        {moved[0], DrawingPoint{right, moved[1].Price}, DrawingPoint{right, moved[2].Price}});
  }
  return MakePointList(std::move(moved));
}

std::vector<FibonacciLevel> DrawingKinds::FibonacciLevels(DrawingKind kind,
                                                          std::span<const DrawingPoint> points) {
  std::vector<FibonacciLevel> levels;
  if (kind == DrawingKind::FibRetracement && points.size() >= 2) {
    const double p0 = points[0].Price;
    const double p1 = points[1].Price;
    // Measured back from the second anchor: from 100 to 200, ratio 0.38 gives 162 and 0.79 gives
    // 121. A falling move works unchanged because the difference is signed.
    for (double ratio : RetracementRatios) levels.push_back({ratio, p1 - (p1 - p0) * ratio});
  } else if (kind == DrawingKind::FibExtension && points.size() >= 3) {
    const double p0 = points[0].Price;
    const double p1 = points[1].Price;
    const double p2 = points[2].Price;
    // The first move is projected from the third anchor: with 100, 150 and 120, ratio 1.0 gives
    // 170 and 2.0 gives 220.
    for (double ratio : ExtensionRatios) levels.push_back({ratio, p2 + ratio * (p1 - p0)});
  }
  return levels;
}

double DrawingKinds::DistanceToSegment(const ScreenPoint& point, const ScreenSegment& segment) {
  const double dx = segment.End.X - segment.Start.X;
  const double dy = segment.End.Y - segment.Start.Y;
  const double length_squared = dx * dx + dy * dy;
  double t = 0;
  // A segment without length would divide by zero, so t stays 0 and the distance is taken to
  // Start.
  if (length_squared > 0) {
    t = ((point.X - segment.Start.X) * dx + (point.Y - segment.Start.Y) * dy) / length_squared;
    // Clamping keeps the nearest point on the segment rather than on its endless line. For (0, 0)
    // to (10, 0) and the point (13, 4), t falls from 1.3 to 1 and the distance is 5.
    t = std::clamp(t, 0.0, 1.0);
  }
  const double ex = point.X - (segment.Start.X + t * dx);
  const double ey = point.Y - (segment.Start.Y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

double DrawingKinds::DistanceToSegments(const ScreenPoint& point,
                                        std::span<const ScreenSegment> segments) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const ScreenSegment& segment : segments) {
    nearest = std::min(nearest, DistanceToSegment(point, segment));
  }
  return nearest;
}

}  // namespace vc::core
