#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/chart/FootprintLayout.h"
#include "core/chart/OverlayProjection.h"
#include "core/drawings/Drawing.h"
#include "core/drawings/ScreenPoint.h"
#include "core/marketdata/CandleList.h"

namespace vc::core {

// The horizontal extent of a drawing's level lines.
struct HorizontalSpan {
  double Left = 0;
  double Right = 0;

  bool operator==(const HorizontalSpan&) const = default;
};

// Drawings between chart coordinates and the pixels of one frame: their segments, which drawing
// or handle lies under the pointer, and which chart point a screen point means. `right` is the
// x of the right edge of the price area (the layout's AxisLeft). Pure functions; the renderer
// calls ToScreen, Segments and FibonacciSpan while it draws a frame, the chart control the rest.
class DrawingGeometry {
 public:
  // A drawing counts as under the pointer within this many pixels of one of its segments.
  static constexpr double HitDistance = 7;
  // A handle counts as under the pointer within this many pixels in both directions.
  static constexpr double HandleReach = 9;
  // A position box is never narrower than this.
  static constexpr double MinPositionBoxWidth = 40;

  // (XOfTime(Time), YOfPrice(Price)).
  static ScreenPoint ToScreen(const DrawingPoint& point, const OverlayProjection& projection);

  // The straight segments that make up a drawing on the screen; none when it has too few
  // points. Only outlines and lines: the inside of a box is not part of it.
  static std::vector<ScreenSegment> Segments(const Drawing& drawing,
                                             const OverlayProjection& projection, double right);
  // The same, appended to `out`, so a caller can reuse one buffer.
  static void AppendSegments(const Drawing& drawing, const OverlayProjection& projection,
                             double right, std::vector<ScreenSegment>& out);

  // The horizontal extent of the Fibonacci level lines from the drawing's points already mapped
  // to the screen: from the leftmost of the two anchors of a retracement, or from the third
  // anchor of an extension, to `right`; none for other kinds or too few points.
  static std::optional<HorizontalSpan> FibonacciSpan(const Drawing& drawing,
                                                     std::span<const ScreenPoint> points,
                                                     double right);

  // Distance in pixels from a screen point to the drawing's segments (infinity without any).
  static double DistanceTo(const Drawing& drawing, const OverlayProjection& projection,
                           double right, const ScreenPoint& point);

  // The drawing within HitDistance of (x, y), the nearest one; on a tie the later one in the
  // list (drawn on top). nullptr when none is near.
  static DrawingPtr HitTest(std::span<const DrawingPtr> drawings,
                            const OverlayProjection& projection, double right, double x, double y);

  // Index of the first anchor point whose handle is within HandleReach of (x, y) in both
  // directions.
  static std::optional<int> HandleAt(const Drawing& drawing, const OverlayProjection& projection,
                                     double x, double y);

  // The chart point a screen point designates: the open time of the nearest column's candle
  // (whole bar lengths before the first or after the last candle) and the price of the nearest
  // row. None when there are no candles.
  static std::optional<DrawingPoint> PointAt(const CandleList& candles,
                                             const FootprintLayout& layout, double bar_seconds,
                                             double x, double y);
};

}  // namespace vc::core
