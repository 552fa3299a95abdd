// The point marks of the indicator overlays: dots, texts, arrows, badges, checks, bubbles and
// outcome circles, each of its kind's shape at the mark's time and price.
#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/OverlayColumns.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

constexpr double LeftReach = 140;  // wide texts left of the chart may still reach into view
constexpr double RightReach = 20;
constexpr double MinDotRadius = 1.5;
constexpr double TextBelowCentre = 4;
constexpr double TextAbove = 4;
constexpr double TextBelow = 13;
constexpr double BoxHeight = 14;
constexpr double BoxBaseline = 11;
constexpr double BadgePadding = 6;
constexpr QRgb BadgeFill = 0xE1121212;
constexpr double CheckHalfWidth = 8;
constexpr double CheckAbove = 17;
constexpr double CheckBelow = 3;
constexpr double LabelGap = 4;
constexpr int BubbleOutlineRaise = 90;
constexpr QRgb BubbleText = 0xFFE6EDF3;
constexpr double RingRadius = 9;
constexpr double RingWidth = 1.5;
constexpr int CircleFillAlpha = 70;
constexpr int OutcomeFillAlpha = 160;
constexpr double ArrowHeight = 1.6;  // of the arrow's half width

// The circles and the arrow set the pen and brush they need; DrawMarker puts the brush back and
// leaves the text pen. Saving the whole painter state for each shape would cost more than it.
void FillCircle(QPainter& painter, double x, double y, double radius, const QColor& color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QPointF(x, y), radius, radius);
}

void StrokeCircle(QPainter& painter, double x, double y, double radius, const QColor& color,
                  double width) {
  QPen pen(color);
  pen.setWidthF(width);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(x, y), radius, radius);
}

QColor WithAlpha(QColor color, int alpha) {
  color.setAlpha(std::clamp(alpha, 0, 255));
  return color;
}

}  // namespace

void FootprintRenderer::DrawMarker(QPainter& painter, const core::Marker& marker,
                                   const core::OverlayProjection& projection,
                                   const core::FootprintLayout& layout) {
  if (projection.IsOutsideVisibleTime(marker.Time, marker.Time)) return;
  const double x = projection.XOfTime(marker.Time);
  const double y = OverlayColumns::Pulled(projection.YOfPrice(marker.Price));
  // Indicators hide dense marks while the columns are narrower than MinColumnPitch.
  if (!(x >= -LeftReach) || x > layout.Width + RightReach ||
      marker.MinColumnPitch > layout.ColumnPitch || std::isnan(y)) {
    return;
  }
  const std::string_view kind = marker.Kind;
  if (kind.empty()) return;
  const QColor color = ColorOf(marker.Color);
  const QString text = QString::fromStdString(marker.Text);
  auto draw_text = [&](double at_x, double baseline, const QColor& in, TextAlign align) {
    if (text.isEmpty()) return;
    DrawAnyLabel(painter, at_x, baseline, text, in, align);
  };
  const QColor background = ChartPalette::Color(ChartPalette::Background);
  const QBrush brush = painter.brush();

  if (kind == "dot") {
    FillCircle(painter, x, y, std::max(MinDotRadius, marker.Size), color);
  } else if (kind == "tag") {
    draw_text(x, y + marker.OffsetY + TextBelowCentre, color, TextAlign::Center);
  } else if (kind == "text") {
    draw_text(x, marker.Direction == 1 ? y - TextAbove : y + TextBelow, color, TextAlign::Center);
  } else if (kind == "arrow") {
    DrawArrow(painter, x, y, color, marker.Direction < 0, marker.Size);
  } else if (kind == "badge") {
    const double width = LabelGlyphs(false).Measure(text) + BadgePadding;
    const double top = marker.Direction < 0 ? y + marker.OffsetY : y - marker.OffsetY - BoxHeight;
    const QRectF box(QPointF(x - width / 2, top), QPointF(x + width / 2, top + BoxHeight));
    PixelShapes::Fill(painter, box, ChartPalette::Color(BadgeFill));
    PixelShapes::StrokeRect(painter, box, color);
    draw_text(x, top + BoxBaseline, color, TextAlign::Center);
  } else if (kind == "check") {
    const double top = marker.Direction == 1 ? y - CheckAbove : y + CheckBelow;
    PixelShapes::Fill(
        painter,
        QRectF(QPointF(x - CheckHalfWidth, top), QPointF(x + CheckHalfWidth, top + BoxHeight)),
        color);
    draw_text(x, top + BoxBaseline, background, TextAlign::Center);
  } else if (kind == "label") {
    draw_text(x - LabelGap, y + TextBelowCentre, color, TextAlign::Right);
  } else if (kind == "bubble") {
    const double radius = marker.Size * 0.5;
    FillCircle(painter, x, y, radius, color);
    StrokeCircle(painter, x, y, radius, WithAlpha(color, color.alpha() + BubbleOutlineRaise), 1);
    draw_text(x, y + TextBelowCentre, ChartPalette::Color(BubbleText), TextAlign::Center);
  } else if (kind == "circle") {
    FillCircle(painter, x, y, RingRadius, WithAlpha(color, CircleFillAlpha));
    StrokeCircle(painter, x, y, RingRadius, color, RingWidth);
  } else if (kind == "outcome") {
    FillCircle(painter, x, y, RingRadius, WithAlpha(color, OutcomeFillAlpha));
    StrokeCircle(painter, x, y, RingRadius, color, RingWidth);
    draw_text(x, y + TextBelowCentre, background, TextAlign::Center);
  }
  painter.setBrush(brush);
  painter.setPen(text_pen_);
}

void FootprintRenderer::DrawArrow(QPainter& painter, double x, double y, const QColor& color,
                                  bool points_down, double size) {
  // The tip is always at the point: a downward arrow hangs above it, an upward one stands below.
  const double base = points_down ? y - ArrowHeight * size : y + ArrowHeight * size;
  QPainterPath path(QPointF(x, y));
  path.lineTo(x - size, base);
  path.lineTo(x + size, base);
  path.closeSubpath();
  const QPen pen = painter.pen();
  const QBrush brush = painter.brush();
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(path);
  painter.setBrush(brush);
  painter.setPen(pen);
}

}  // namespace vc::render
