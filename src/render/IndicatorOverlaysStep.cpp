// The indicator overlays over the candles: boxes, volume histograms and lines, mapped from
// market times and prices through the frame's projection. The markers are in MarkersStep.cpp.
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "render/ChartPalette.h"
#include "render/DrawingStrokes.h"
#include "render/FootprintRenderer.h"
#include "render/OverlayColumns.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

using OverlayColumns::FarOff;
using OverlayColumns::Pulled;

constexpr double MinLabelledZone = 10;  // pixels of height a zone needs for its label
constexpr double ZoneLabelInset = 4;
constexpr double ZoneLabelBelowCentre = 4;
constexpr double MaxHistogramBar = 220;
constexpr double HistogramSpanShare = 0.6;
constexpr double SegmentLabelGap = 2;
constexpr double SegmentLabelAxisGap = 4;
constexpr double SegmentLabelAbove = 4;

// The part of the line inside the square of ±FarOff, so that a line starting far off the chart
// keeps its slope where it shows; none when the line misses the square.
std::optional<std::pair<QPointF, QPointF>> WithinReach(QPointF a, QPointF b) {
  double t0 = 0;
  double t1 = 1;
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  // Liang-Barsky: each side of the square narrows the parameter range of the line.
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x() + FarOff, FarOff - a.x(), a.y() + FarOff, FarOff - a.y()};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return std::nullopt;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  if (!(t0 <= t1)) return std::nullopt;
  return std::make_pair(QPointF(a.x() + t0 * dx, a.y() + t0 * dy),
                        QPointF(a.x() + t1 * dx, a.y() + t1 * dy));
}

}  // namespace

void FootprintRenderer::DrawIndicatorOverlays(QPainter& painter,
                                              const core::ChartSnapshot& snapshot,
                                              const core::FootprintLayout& layout) {
  const double bar_seconds = OverlayColumns::BarSeconds(snapshot);
  if (snapshot.Overlays.empty() ||
      !OverlayColumns::CanProject(snapshot.Candles, layout, bar_seconds)) {
    return;
  }
  const core::OverlayProjection projection(snapshot.Candles, layout, bar_seconds);
  // Selection order stacks the indicators; each one's live part lies over its closed part.
  for (const core::IndicatorOverlay& indicator : snapshot.Overlays) {
    DrawOverlay(painter, *indicator.Closed, projection, layout);
    DrawOverlay(painter, *indicator.Live, projection, layout);
  }
}

void FootprintRenderer::DrawOverlay(QPainter& painter, const core::Overlay& overlay,
                                    const core::OverlayProjection& projection,
                                    const core::FootprintLayout& layout) {
  if (overlay.IsEmpty()) return;
  for (const core::Zone& zone : overlay.Zones) DrawZone(painter, zone, projection, layout);
  for (const core::Histogram& histogram : overlay.Histograms) {
    DrawHistogram(painter, histogram, projection, layout);
  }
  for (const core::Segment& segment : overlay.Segments) {
    DrawSegment(painter, segment, projection, layout);
  }
  for (const core::Marker& marker : overlay.Markers)
    DrawMarker(painter, marker, projection, layout);
}

void FootprintRenderer::DrawZone(QPainter& painter, const core::Zone& zone,
                                 const core::OverlayProjection& projection,
                                 const core::FootprintLayout& layout) {
  if (projection.IsOutsideVisibleTime(
          zone.StartTime, zone.EndTime.value_or(std::numeric_limits<double>::infinity()))) {
    return;
  }
  const double left = projection.XOfTime(zone.StartTime) - layout.BodyWidth / 2;
  const double right = zone.EndTime ? projection.XOfTime(*zone.EndTime) : layout.AxisLeft;
  if (right < 0 || left > layout.AxisLeft || std::isnan(left) || std::isnan(right)) return;
  const double top = Pulled(layout.PriceToTop(zone.Top));
  const double bottom = Pulled(layout.PriceToTop(zone.Bottom) + layout.RowHeight);
  const QRectF box(QPointF(Pulled(left), top), QPointF(Pulled(right), bottom));
  const QColor border = ColorOf(zone.BorderColor);
  PixelShapes::Fill(painter, box, ColorOf(zone.FillColor));
  PixelShapes::StrokeRect(painter, box, border);
  if (zone.Label.empty() || bottom - top < MinLabelledZone) return;
  QColor opaque = border;
  opaque.setAlpha(255);
  // A box whose start has scrolled off keeps its label in view at the left edge.
  DrawLabel(painter, std::max(left, 0.0) + ZoneLabelInset,
            (top + bottom) / 2 + ZoneLabelBelowCentre, QString::fromStdString(zone.Label), opaque);
  painter.setPen(text_pen_);
}

void FootprintRenderer::DrawHistogram(QPainter& painter, const core::Histogram& histogram,
                                      const core::OverlayProjection& projection,
                                      const core::FootprintLayout& layout) {
  if (histogram.Bars.empty() ||
      projection.IsOutsideVisibleTime(histogram.StartTime, histogram.EndTime)) {
    return;
  }
  const double left = projection.XOfTime(histogram.StartTime) - layout.BodyWidth / 2;
  const double end = projection.XOfTime(histogram.EndTime);
  if (end < 0 || left > layout.AxisLeft || std::isnan(left) || std::isnan(end)) return;
  double peak = 0;
  for (const auto& [ticks, volume] : histogram.Bars) peak = std::max(peak, volume);
  if (!(peak > 0)) return;

  const double longest = std::min(MaxHistogramBar, (end - left) * HistogramSpanShare);
  const double height = std::max(1.0, layout.RowHeight - 1);  // a 1 px gap between rows
  const QColor inside = ChartPalette::Color(ChartPalette::HistogramInsideValueArea);
  const QColor outside = ChartPalette::Color(ChartPalette::HistogramOutsideValueArea);
  const double start = Pulled(left);
  for (const auto& [ticks, volume] : histogram.Bars) {
    const double top = layout.TicksToTop(ticks);
    if (top + height < 0 || top > layout.PlotHeight) continue;
    const bool in_value_area = histogram.ValTicks <= ticks && ticks <= histogram.VahTicks;
    PixelShapes::Fill(
        painter,
        QRectF(QPointF(start, top), QPointF(Pulled(left + longest * volume / peak), top + height)),
        in_value_area ? inside : outside);
  }
}

void FootprintRenderer::DrawSegment(QPainter& painter, const core::Segment& segment,
                                    const core::OverlayProjection& projection,
                                    const core::FootprintLayout& layout) {
  if (projection.IsOutsideVisibleTime(segment.StartTime, segment.EndTime)) return;
  const double x1 = projection.XOfTime(segment.StartTime);
  const double x2 = projection.XOfTime(segment.EndTime);
  if (std::isnan(x1) || std::isnan(x2) || std::max(x1, x2) < 0 || std::min(x1, x2) > layout.Width) {
    return;
  }
  const double y1 = projection.YOfPrice(segment.StartPrice);
  const double y2 = projection.YOfPrice(segment.EndPrice);
  const QColor color = ColorOf(segment.Color);
  if (const auto line = WithinReach(QPointF(x1, y1), QPointF(x2, y2))) {
    // The stroke is set up for this line alone: what is drawn next finds it solid and 1 px.
    DrawingStrokes::Aliased(
        painter, line->first, line->second, color, segment.Width,
        segment.Dashed ? std::optional<DashEffect>(DashedEffect) : std::nullopt);
  }
  if (segment.Label.empty()) return;
  // A label whose line runs under the price axis stays left of the axis.
  DrawLabel(painter, std::min(x2, layout.AxisLeft - SegmentLabelAxisGap) - SegmentLabelGap,
            Pulled(y2 - SegmentLabelAbove), QString::fromStdString(segment.Label), color,
            TextAlign::Right);
  painter.setPen(text_pen_);
}

}  // namespace vc::render
