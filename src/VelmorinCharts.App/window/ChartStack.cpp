/*
 * Keeps child widgets laid over one another in one parent without a Qt layout. Each Add method
 * takes over the widget, records it in the list for its placement rule, raises it and runs Place,
 * which recomputes all the positions from the current size. Place also runs when the stack is
 * resized, or when a widget that isn't a covering one is resized or shown.
 */
#include "VelmorinCharts.App/window/ChartStack.h"

#include <QEvent>
#include <algorithm>

namespace vc::app {

ChartStack::ChartStack(QWidget* parent) : QWidget(parent) {}

void ChartStack::AddCovering(QWidget* widget) {
  widget->setParent(this);
  covering_.push_back(widget);
  widget->raise();
  Place();
}

void ChartStack::AddInCorner(QWidget* widget, int right_margin, int bottom_margin) {
  widget->setParent(this);
  cornered_.push_back({widget, right_margin, bottom_margin});
  Track(widget);
}

void ChartStack::AddAtTop(QWidget* widget, int top_margin) {
  widget->setParent(this);
  topped_.push_back({widget, top_margin});
  Track(widget);
}

void ChartStack::AddAlongRight(QWidget* widget) {
  widget->setParent(this);
  right_.push_back(widget);
  Track(widget);
}

void ChartStack::Track(QWidget* widget) {
  widget->raise();
  // Its size is its own and may change while the stack keeps its size.
  widget->installEventFilter(this);
  Place();
}

void ChartStack::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Place();
}

bool ChartStack::eventFilter(QObject* watched, QEvent* event) {
  // Place can resize a widget and so come back here; that ends by itself, as setting an unchanged
  // geometry sends no new resize event. The event still goes on to the widget.
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show) Place();
  return QWidget::eventFilter(watched, event);
}

void ChartStack::Place() {
  for (QWidget* widget : covering_) widget->setGeometry(rect());
  for (const Cornered& corner : cornered_) {
    const QSize size = corner.Widget->size();
    // In a stack 800 wide, a widget 200 wide with a right margin of 10 starts at x = 590.
    corner.Widget->move(width() - corner.RightMargin - size.width(),
                        height() - corner.BottomMargin - size.height());
  }
  for (const Topped& top : topped_) {
    top.Widget->move((width() - top.Widget->width()) / 2, top.TopMargin);
  }
  for (QWidget* widget : right_) {
    // Capped at the stack's width: a widget asking for 300 in a stack of 250 gets 250 and starts
    // at x = 0.
    const int wanted = std::min(widget->sizeHint().width(), width());
    widget->setGeometry(width() - wanted, 0, wanted, height());
  }
}

}  // namespace vc::app
