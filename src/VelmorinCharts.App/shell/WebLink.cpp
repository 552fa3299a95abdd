/*
 * Dresses a plain label as a link and turns a left click into a signal; opening the page is left
 * to whoever connects to it.
 */
#include "VelmorinCharts.App/shell/WebLink.h"

#include "VelmorinCharts.App/dialogs/KitText.h"

namespace vc::app {

WebLink::WebLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  SetTextColour(this, QColor(QRgb{0x58a6ff}));
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Abrir en el navegador"));
}

void WebLink::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A release outside the label does not count, so dragging away calls the click off.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Activated();
  }
}

}  // namespace vc::app
