/*
 * Shortens the text anew at each paint to fit the current width, so a resize needs no stored
 * state.
 */
#include "VelmorinCharts.App/dialogs/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace vc::app {

// A zero minimum width lets a layout shrink the label below its text.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = contentsRect().marginsRemoved(QMargins(margin(), 0, margin(), 0));
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
  style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(),
                        shown, foregroundRole());
}

}  // namespace vc::app
