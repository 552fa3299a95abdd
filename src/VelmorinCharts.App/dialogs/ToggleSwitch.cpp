/*
 * Paints a rounded track with a round knob, and takes the checked, enabled and focus state from
 * QAbstractButton, which also does the toggling.
 */
#include "VelmorinCharts.App/dialogs/ToggleSwitch.h"

#include <QPainter>

namespace vc::app {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Centres the track vertically: a height of 30 puts its top at 4.
  const QRectF track = QRectF(0, 0, 40, 22).translated(0, (height() - 22) / 2.0);
  const bool on = isChecked();
  QColor fill = on ? QColor(QRgb{0x2f81f7}) : QColor(QRgb{0x3a4350});
  QColor knob = on ? QColor(Qt::white) : QColor(QRgb{0xc9d1d9});
  if (!isEnabled()) {
    fill.setAlpha(110);
    knob.setAlpha(140);
  }
  painter.setPen(hasFocus() ? QPen(QColor(QRgb{0x93a0b1}), 1) : Qt::NoPen);
  painter.setBrush(fill);
  // The half-pixel inset keeps the one-pixel focus outline inside the track's bounds.
  painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
  const double diameter = 16;
  // With a 40 wide track the knob starts at 40 - 3 - 16 = 21 when on and at 3 when off.
  const double x = on ? track.right() - 3 - diameter : track.left() + 3;
  painter.setPen(Qt::NoPen);
  painter.setBrush(knob);
  painter.drawEllipse(QRectF(x, track.top() + 3, diameter, diameter));
}

}  // namespace vc::app
