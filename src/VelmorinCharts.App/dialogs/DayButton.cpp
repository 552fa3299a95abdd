/*
 * Draws one calendar day whose appearance is settled at construction. StyleFor turns the day's
 * flags into colours, weight and corners, the constructor applies the font and enabled state, and
 * paintEvent paints from the stored style. A changed selection therefore needs a new button.
 */
#include "VelmorinCharts.App/dialogs/DayButton.h"

#include <QPainter>
#include <QPainterPath>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"

namespace vc::app {

namespace {

const QColor kOutOfRange{QRgb{0x4a5565}};

}  // namespace

DayButton::DayButton(QDate day, const DateRangeSelection::DayLook& look, QWidget* parent)
    : QAbstractButton(parent), day_(day), style_(StyleFor(day, look)) {
  setText(QString::number(day.day()));
  setEnabled(look.InRange);
  setFixedHeight(32);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(look.InRange ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Requests a repaint when the pointer enters or leaves, which the underMouse test in paintEvent
  // relies on.
  setAttribute(Qt::WA_Hover);
  QFont font = KitFont(0, style_.Bold ? QFont::DemiBold : QFont::Normal);
  font.setStrikeOut(style_.Struck);
  setFont(font);
}

DayButton::Style DayButton::StyleFor(QDate day, const DateRangeSelection::DayLook& look) {
  Style style;
  // Marked is tested first because the ends of a range are also Between.
  style.Background = look.Marked ? DialogKit::AccentBlue
                     : look.Between
                         ? DialogKit::Mix(DialogKit::AccentBlue, DialogKit::SectionBackground, 0.28)
                         : QColor(Qt::transparent);
  const bool weekend = day.dayOfWeek() >= 6;
  style.Text = look.Marked     ? QColor(Qt::white)
               : !look.InRange ? kOutOfRange
               : weekend       ? DialogKit::SecondaryText
                               : DialogKit::PrimaryText;
  style.Bold = look.Marked;
  style.Struck = !look.InRange;
  // Square corners let neighbouring days inside a range join into one band.
  style.CornerRadius = look.Marked ? 6 : 0;
  return style;
}

void DayButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (style_.Background.alpha() > 0) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style_.CornerRadius, style_.CornerRadius);
    painter.fillPath(shape, style_.Background);
  }
  // The faint white veil appears only on selectable days without a fill, so it never tints the
  // range colours.
  if (underMouse() && isEnabled() && style_.Background.alpha() == 0) {
    painter.fillRect(rect(), QColor(255, 255, 255, 14));
  }
  painter.setPen(style_.Text);
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace vc::app
