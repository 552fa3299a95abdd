/*
 * Creates popup frames and places them below an anchor widget, or above it when the screen has no
 * room underneath.
 */
#include "VelmorinCharts.App/dialogs/Flyout.h"

#include <QScreen>
#include <algorithm>

namespace vc::app {

QFrame* NewFlyout(QWidget* anchor, const QString& object_name) {
  auto* flyout = new QFrame(anchor, Qt::Popup);
  flyout->setObjectName(object_name);
  flyout->setFrameShape(QFrame::StyledPanel);
  return flyout;
}

void ShowFlyoutBelow(QWidget* flyout, const QWidget* anchor) {
  // The placement below depends on the final size.
  flyout->adjustSize();
  QPoint position = anchor->mapToGlobal(QPoint(0, anchor->height()));
  if (const QScreen* screen = anchor->screen()) {
    const QRect area = screen->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919, a flyout
    // 300 wide starts at 1620 at most. The max keeps the clamp's bounds in order when the flyout
    // is wider than the screen.
    position.setX(std::clamp(position.x(), area.left(),
                             std::max(area.left(), area.right() + 1 - flyout->width())));
    if (position.y() + flyout->height() > area.bottom() + 1) {
      position.setY(std::max(area.top(), anchor->mapToGlobal(QPoint(0, 0)).y() - flyout->height()));
    }
  }
  flyout->move(position);
  flyout->show();
}

}  // namespace vc::app
