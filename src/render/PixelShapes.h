#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// Shapes drawn without anti-aliasing. An aliased fill rounds a rectangle's edges to whole pixels
// (halves up); QPainter's aliased 1 px lines follow another rule and include their last point,
// so strokes along an axis are filled as the rectangles they cover, with flat ends. The
// painter's anti-aliasing must be off (the frame's default).
namespace vc::render::PixelShapes {

// The rectangle with its corners in either order.
inline void Fill(QPainter& painter, const QRectF& rect, const QColor& color) {
  painter.fillRect(rect.normalized(), color);
}

// A line of the width from (x, y0) to (x, y1) with flat ends.
inline void StrokeVertical(QPainter& painter, double x, double y0, double y1, const QColor& color,
                           double width = 1) {
  Fill(painter, QRectF(QPointF(x - width / 2, y0), QPointF(x + width / 2, y1)), color);
}

// A line of the width from (x0, y) to (x1, y) with flat ends.
inline void StrokeHorizontal(QPainter& painter, double y, double x0, double x1, const QColor& color,
                             double width = 1) {
  Fill(painter, QRectF(QPointF(x0, y - width / 2), QPointF(x1, y + width / 2)), color);
}

// The outline of the rectangle, the stroke centred on its edges.
inline void StrokeRect(QPainter& painter, const QRectF& rect, const QColor& color,
                       double width = 1) {
  const QRectF r = rect.normalized();
  const double h = width / 2;
  Fill(painter, QRectF(QPointF(r.left() - h, r.top() - h), QPointF(r.right() + h, r.top() + h)),
       color);
  Fill(painter,
       QRectF(QPointF(r.left() - h, r.bottom() - h), QPointF(r.right() + h, r.bottom() + h)),
       color);
  Fill(painter, QRectF(QPointF(r.left() - h, r.top() + h), QPointF(r.left() + h, r.bottom() - h)),
       color);
  Fill(painter, QRectF(QPointF(r.right() - h, r.top() + h), QPointF(r.right() + h, r.bottom() - h)),
       color);
}

}  // namespace vc::render::PixelShapes
