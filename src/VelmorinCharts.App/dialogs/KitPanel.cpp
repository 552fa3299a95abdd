/*
 * Paints a background and border, and reserves room for the border and padding through the
 * contents margins. Setters that change the look schedule a repaint, and those that change border
 * or padding recompute the margins.
 */
#include "VelmorinCharts.App/dialogs/KitPanel.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vc::app {

KitPanel::KitPanel(QWidget* parent) : QWidget(parent) {}

void KitPanel::SetBackground(const QBrush& background) {
  background_ = background;
  update();
}

void KitPanel::SetBorder(const QColor& colour, QMargins thickness) {
  border_colour_ = colour;
  border_ = thickness;
  UpdateMargins();
  update();
}

void KitPanel::SetCornerRadius(double radius) {
  radius_ = radius;
  update();
}

// Needs no update() of its own, since paintEvent does not use the padding.
void KitPanel::SetPadding(QMargins padding) {
  padding_ = padding;
  UpdateMargins();
}

void KitPanel::UpdateMargins() { setContentsMargins(border_ + padding_); }

void KitPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF outer = rect();
  const bool uniform = border_.left() == border_.top() && border_.top() == border_.right() &&
                       border_.right() == border_.bottom();
  // Rounded corners need the same thickness on all four sides; with uneven borders the radius is
  // ignored and the box is drawn square.
  if (radius_ > 0 && uniform) {
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = border_.left();
    QPainterPath outer_path;
    outer_path.addRoundedRect(outer, radius_, radius_);
    const QRectF inner = outer.adjusted(width, width, -width, -width);
    // Keeps both curves concentric: radius 8 with a border of 1 gives 7. A border thicker than the
    // radius gives square inner corners.
    const double inner_radius = std::max(0.0, radius_ - width);
    QPainterPath inner_path;
    inner_path.addRoundedRect(inner, inner_radius, inner_radius);
    if (width > 0) painter.fillPath(outer_path.subtracted(inner_path), border_colour_);
    painter.fillPath(inner_path, background_);
    return;
  }
  painter.fillRect(outer, background_);
  if (border_.isNull()) return;
  const QRect r = rect();
  painter.fillRect(QRect(r.left(), r.top(), border_.left(), r.height()), border_colour_);
  // QRect::right() is the last pixel inside, hence the + 1: at width 100 and border 2, the strip
  // starts at 98.
  painter.fillRect(QRect(r.right() + 1 - border_.right(), r.top(), border_.right(), r.height()),
                   border_colour_);
  painter.fillRect(QRect(r.left(), r.top(), r.width(), border_.top()), border_colour_);
  painter.fillRect(QRect(r.left(), r.bottom() + 1 - border_.bottom(), r.width(), border_.bottom()),
                   border_colour_);
}

}  // namespace vc::app
