/*
 * Turns drawings into screen segments and answers pointer questions with them. AppendSegments
 * projects a drawing's points and emits the segments of its kind; Segments, DistanceTo and HitTest
 * build on it, so distances are measured to the same lines it emits. HandleAt tests the projected
 * points instead, and PointAt goes the other way, from a pixel back to a candle time and a tick
 * price. No state is kept between calls.
 */
#include "core/drawings/DrawingGeometry.h"

#include <algorithm>
#include <cmath>

#include "core/drawings/DrawingKinds.h"
#include "core/marketdata/PriceMath.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

void AppendBox(double left, double top, double right, double bottom,
               std::vector<ScreenSegment>& out) {
  const ScreenPoint corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  // The modulo joins the fourth corner to the first and so closes the outline.
  for (int i = 0; i < 4; ++i) out.push_back({corners[i], corners[(i + 1) % 4]});
}

}  // namespace

ScreenPoint DrawingGeometry::ToScreen(const DrawingPoint& point,
                                      const OverlayProjection& projection) {
  return {projection.XOfTime(point.Time), projection.YOfPrice(point.Price)};
}

std::vector<ScreenSegment> DrawingGeometry::Segments(const Drawing& drawing,
                                                     const OverlayProjection& projection,
                                                     double right) {
  std::vector<ScreenSegment> segments;
  AppendSegments(drawing, projection, right, segments);
  return segments;
}

// Appends without clearing, so a caller can reuse one buffer. A drawing with too few points for
// its kind, such as one still being placed, adds nothing or just the parts its points allow.
void DrawingGeometry::AppendSegments(const Drawing& drawing, const OverlayProjection& projection,
                                     double right, std::vector<ScreenSegment>& out) {
  const std::vector<DrawingPoint>& points = *drawing.Points;
  const size_t count = std::min<size_t>(points.size(), 3);  // no kind uses more
  ScreenPoint p[3];
  for (size_t i = 0; i < count; ++i) p[i] = ToScreen(points[i], projection);

  switch (drawing.Kind) {
    case DrawingKind::HorizontalLine:
      if (count >= 1) out.push_back({{0, p[0].Y}, {right, p[0].Y}});
      return;
    case DrawingKind::HorizontalRay:
      if (count >= 1) out.push_back({p[0], {right, p[0].Y}});
      return;
    case DrawingKind::TrendLine:
      if (count >= 2) out.push_back({p[0], p[1]});
      return;
    case DrawingKind::FibRetracement:
    case DrawingKind::FibExtension: {
      if (count < 2) return;
      // An extension with two points already shows the leg between them; its span needs a third
      // point, so no levels follow until then.
      const size_t anchors = drawing.Kind == DrawingKind::FibRetracement ? 2 : count;
      for (size_t i = 0; i + 1 < anchors; ++i) out.push_back({p[i], p[i + 1]});
      const std::optional<HorizontalSpan> span =
          FibonacciSpan(drawing, std::span<const ScreenPoint>(p, count), right);
      if (!span) return;
      for (const FibonacciLevel& level : DrawingKinds::FibonacciLevels(drawing.Kind, points)) {
        const double y = projection.YOfPrice(level.Price);
        out.push_back({{span->Left, y}, {span->Right, y}});
      }
      return;
    }
    case DrawingKind::Rectangle:
      if (count < 2) return;
      AppendBox(std::min(p[0].X, p[1].X), std::min(p[0].Y, p[1].Y), std::max(p[0].X, p[1].X),
                std::max(p[0].Y, p[1].Y), out);
      return;
    case DrawingKind::Long:
    case DrawingKind::Short: {
      if (count < 2) return;
      const double x0 = p[0].X;
      // The box keeps a minimum width, even when the second point lies close to the first or left
      // of it.
      const double xr = std::max(p[1].X, x0 + MinPositionBoxWidth);
      // Screen y grows downwards, so top is the smallest y. Starting from the first point, the box
      // grows to take in every point, whether above or below it.
      double top = p[0].Y;
      double bottom = p[0].Y;
      for (const DrawingPoint& point : points) {
        const double y = projection.YOfPrice(point.Price);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      AppendBox(x0, top, xr, bottom, out);
      out.push_back({{x0, p[0].Y}, {xr, p[0].Y}});  // the entry line
      return;
    }
  }
}

std::optional<HorizontalSpan> DrawingGeometry::FibonacciSpan(const Drawing& drawing,
                                                             std::span<const ScreenPoint> points,
                                                             double right) {
  // Retracement levels start at the leftmost of the first two points, extension levels at the
  // third; both run to `right`.
  if (drawing.Kind == DrawingKind::FibRetracement && points.size() >= 2) {
    return HorizontalSpan{std::min(points[0].X, points[1].X), right};
  }
  if (drawing.Kind == DrawingKind::FibExtension && points.size() >= 3) {
    return HorizontalSpan{points[2].X, right};
  }
  return std::nullopt;
}

double DrawingGeometry::DistanceTo(const Drawing& drawing, const OverlayProjection& projection,
                                   double right, const ScreenPoint& point) {
  return DrawingKinds::DistanceToSegments(point, Segments(drawing, projection, right));
}

DrawingPtr DrawingGeometry::HitTest(std::span<const DrawingPtr> drawings,
                                    const OverlayProjection& projection, double right, double x,
                                    double y) {
  DrawingPtr best;
  // Starts at the largest accepted distance and shrinks to the nearest one found, so the result is
  // null when no drawing lies within HitDistance.
  double best_distance = HitDistance;
  std::vector<ScreenSegment> segments;
  for (const DrawingPtr& drawing : drawings) {
    if (!drawing) continue;
    // AppendSegments only adds, so without this the segments of earlier drawings would count
    // towards this one.
    segments.clear();
    AppendSegments(*drawing, projection, right, segments);
    const double distance = DrawingKinds::DistanceToSegments({x, y}, segments);
    if (distance <= best_distance) {  // a tie goes to the later drawing, which is drawn on top
      best = drawing;
      best_distance = distance;
    }
  }
  return best;
}

std::optional<int> DrawingGeometry::HandleAt(const Drawing& drawing,
                                             const OverlayProjection& projection, double x,
                                             double y) {
  const std::vector<DrawingPoint>& points = *drawing.Points;
  for (size_t i = 0; i < points.size(); ++i) {
    const ScreenPoint handle = ToScreen(points[i], projection);
    // The reach is a square around the handle, and the lowest point index wins where handles
    // overlap.
    if (std::fabs(handle.X - x) <= HandleReach && std::fabs(handle.Y - y) <= HandleReach) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

std::optional<DrawingPoint> DrawingGeometry::PointAt(const CandleList& candles,
                                                     const FootprintLayout& layout,
                                                     double bar_seconds, double x, double y) {
  const int32_t count = candles.Count();
  if (count == 0) return std::nullopt;
  // Inverts OverlayProjection::XOfTime and rounds to the nearest whole index, so the point snaps
  // to a candle's body centre. Saturating keeps a far-off x from overflowing the index.
  const int32_t i = SaturatingToInt32(
      RoundHalfEven((x - layout.LeftInset - layout.BodyWidth / 2) / layout.ColumnPitch +
                    layout.StartIndex - layout.LeftPadColumns));
  double time;
  if (i < 0) {
    // Left of the candles the time goes on in whole bars: i = -2 with 60 s bars is 120 s before
    // the first open.
    time = candles[0].OpenTime + static_cast<double>(i) * bar_seconds;
  } else if (i < count) {
    time = candles[i].OpenTime;
  } else {
    // Counted from the last candle, index count - 1: with 100 candles, i = 102 lies three bars
    // after the last open.
    time = candles[count - 1].OpenTime + (static_cast<double>(i) - (count - 1)) * bar_seconds;
  }
  // A y of half a RowHeight gives HighestTicks, and each RowHeight further down takes off one
  // tick; rounding picks the nearest row, so the price falls on a whole tick.
  const int32_t ticks = SaturatingToInt32(
      RoundHalfEven(layout.HighestTicks - (y - layout.RowHeight / 2) / layout.RowHeight));
  return DrawingPoint{time, PriceMath::TicksToPrice(ticks, layout.TickSize)};
}

}  // namespace vc::core
