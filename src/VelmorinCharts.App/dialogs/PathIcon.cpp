/*
 * Draws an icon path as an outline, on a widget of fixed size or through PaintBox16 on any
 * painter. paintEvent chooses by fit mode: Box16 scales the painter, and so the pen too, while
 * Stretch scales the path alone and Pixels scales nothing.
 */
#include "VelmorinCharts.App/dialogs/PathIcon.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <utility>

namespace vc::app {

namespace {

QPen RoundPen(const QBrush& stroke, double width) {
  return QPen(stroke, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

PathIcon::PathIcon(QPainterPath path, QBrush stroke, double stroke_width, QSize size, Fit fit,
                   QWidget* parent)
    : QWidget(parent),
      path_(std::move(path)),
      stroke_(std::move(stroke)),
      stroke_width_(stroke_width),
      size_(size),
      fit_(fit) {
  setFixedSize(size);
  setAttribute(Qt::WA_TranslucentBackground);
}

void PathIcon::SetOpacity(double opacity) {
  opacity_ = opacity;
  update();
}

void PathIcon::PaintBox16(QPainter& painter, const QPainterPath& path, const QBrush& stroke,
                          double stroke_width, const QRectF& target) {
  const double scale = std::min(target.width(), target.height()) / 16.0;
  painter.save();
  // Centres the box in the target: for a 32 x 16 target the scale is 1 and the shift (8, 0).
  painter.translate(target.center().x() - 8 * scale, target.center().y() - 8 * scale);
  painter.scale(scale, scale);
  painter.setPen(RoundPen(stroke, stroke_width));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.restore();
}

void PathIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity_);
  if (fit_ == Fit::Box16) {
    PaintBox16(painter, path_, stroke_, stroke_width_, rect());
    return;
  }
  if (fit_ == Fit::Pixels) {
    painter.setPen(RoundPen(stroke_, stroke_width_));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path_);
    return;
  }
  const QRectF bounds = path_.boundingRect();
  // A path without width or height would divide by zero below.
  if (bounds.width() <= 0 || bounds.height() <= 0) return;
  QTransform stretch;
  stretch.scale(width() / bounds.width(), height() / bounds.height());
  // The call made last acts first on a point: with bounds from 2 to 12 and a widget 100 wide, x =
  // 12 moves to 10, then scales to 100.
  stretch.translate(-bounds.left(), -bounds.top());
  painter.setPen(RoundPen(stroke_, stroke_width_));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(stretch.map(path_));
}

}  // namespace vc::app
