/*
 * Turns a left-button drag into one press callback and then drag callbacks with the total
 * distance; resizing is left to the callbacks.
 */
#include "VelmorinCharts.App/panels/SectionDivider.h"

#include <QMouseEvent>
#include <QPainter>

namespace vc::app {

SectionDivider::SectionDivider(int height, std::function<void()> on_press,
                               std::function<void(double)> on_drag, QWidget* parent)
    : QWidget(parent), on_press_(std::move(on_press)), on_drag_(std::move(on_drag)) {
  setFixedHeight(height);
  setCursor(Qt::SizeVerCursor);
}

void SectionDivider::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Fill); }

// With the bar at 200 and the pointer 3 pixels into it this gives 203. If the bar moves to 210
// under a still pointer, the local y becomes -7 and the sum stays 203.
double SectionDivider::ParentY(const QMouseEvent& event) const {
  return event.position().y() + y();
}

void SectionDivider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // The widget keeps the pointer until the release.
  dragging_ = true;
  start_y_ = ParentY(*event);
  if (on_press_) on_press_();
  event->accept();
}

void SectionDivider::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  if (on_drag_) on_drag_(ParentY(*event) - start_y_);
}

void SectionDivider::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

}  // namespace vc::app
