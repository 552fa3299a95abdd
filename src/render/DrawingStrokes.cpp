/*
 * Draws single lines, rectangle outlines and texts for the chart's drawings. Solid aliased strokes
 * along an axis are handed to PixelShapes and need no pen; the other strokes build one in PenOf.
 * Stroke puts back the pen and the anti-aliasing hint by hand, while the dashed rectangle and the
 * texts, which change other state as well, rely on PainterSave. Text uses TextWidth to turn its
 * alignment into a starting x.
 */
#include "render/DrawingStrokes.h"

#include <QFontMetricsF>
#include <QPen>
#include <algorithm>

#include "render/PainterSave.h"
#include "render/PixelShapes.h"

namespace vc::render::DrawingStrokes {
namespace {

QPen PenOf(const QColor& color, double width, const std::optional<DashEffect>& effect) {
  QPen pen(color);
  pen.setWidthF(width);
  // Qt's default square cap would lengthen a dash by half the pen's width at both ends: at width
  // 2, 4 on and 3 off would look like 6 on and 1 off.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  if (effect) ApplyDash(pen, *effect);
  return pen;
}

// Puts back only what it changes: overlays draw hundreds of lines a frame, and saving the whole
// painter state for each would cost more than the line.
void Stroke(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width,
            const std::optional<DashEffect>& effect, bool smooth) {
  const QPen pen = painter.pen();
  const bool was_smooth = painter.testRenderHint(QPainter::Antialiasing);
  if (was_smooth != smooth) painter.setRenderHint(QPainter::Antialiasing, smooth);
  painter.setPen(PenOf(color, width, effect));
  painter.drawLine(from, to);
  painter.setPen(pen);
  if (was_smooth != smooth) painter.setRenderHint(QPainter::Antialiasing, was_smooth);
}

}  // namespace

void Aliased(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width,
             const std::optional<DashEffect>& effect) {
  // A solid line whose ends coincide takes this branch too. PixelShapes gets the lower coordinate
  // first, whichever way the line was given.
  if (!effect && from.y() == to.y()) {
    PixelShapes::StrokeHorizontal(painter, from.y(), std::min(from.x(), to.x()),
                                  std::max(from.x(), to.x()), color, width);
  } else if (!effect && from.x() == to.x()) {
    PixelShapes::StrokeVertical(painter, from.x(), std::min(from.y(), to.y()),
                                std::max(from.y(), to.y()), color, width);
  } else {
    Stroke(painter, from, to, color, width, effect, false);
  }
}

void Smooth(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width,
            const std::optional<DashEffect>& effect) {
  Stroke(painter, from, to, color, width, effect, true);
}

void AliasedRect(QPainter& painter, const QRectF& rect, const QColor& color, double width,
                 const std::optional<DashEffect>& effect) {
  if (!effect) {
    PixelShapes::StrokeRect(painter, rect, color, width);
    return;
  }
  PainterSave save(painter);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(PenOf(color, width, effect));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect.normalized());
}

void Text(QPainter& painter, const QFont& font, double x, double y, const QString& text,
          const QColor& color, TextAlign align) {
  if (text.isEmpty()) return;
  // With a text 30 wide and x at 100, Right starts it at 70 and Center at 85.
  if (align == TextAlign::Right) {
    x -= TextWidth(font, text);
  } else if (align == TextAlign::Center) {
    x -= TextWidth(font, text) / 2;
  }
  PainterSave save(painter);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QPointF(x, y), text);
}

double TextWidth(const QFont& font, const QString& text) {
  return QFontMetricsF(font).horizontalAdvance(text);
}

}  // namespace vc::render::DrawingStrokes
