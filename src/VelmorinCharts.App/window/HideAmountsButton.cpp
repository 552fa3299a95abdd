/*
 * Paints the eye button and keeps it in step with the application's switch for hidden amounts. A
 * click only asks AmountPrivacy to flip; the button's look changes when the Changed signal comes
 * back, so a click here and a flip from another window take the same path. That signal updates the
 * state through Follow and then runs the refresh callback.
 */
#include "VelmorinCharts.App/window/HideAmountsButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <utility>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/PathData.h"
#include "core/marketdata/Money.h"

namespace vc::app {

namespace {

constexpr QMargins kPadding{8, 4, 8, 4};
constexpr double kEyeStroke = 1.5;
constexpr double kSlashStroke = 1.8;

// Parsed once, on first use. The control points at -2 and 18 lie outside the 16-unit height, but a
// quadratic curve only gets halfway to them: the lids peak at y 3 and 13.
const QPainterPath& Eye() {
  static const QPainterPath path = ParsePathData(u"M 1,8 Q 9,-2 17,8 Q 9,18 1,8 Z");
  return path;
}

// Two half arcs of radius 3 around (9,8), since one arc ending where it starts would draw nothing.
const QPainterPath& Pupil() {
  static const QPainterPath path = ParsePathData(u"M 6,8 A 3,3 0 1 0 12,8 A 3,3 0 1 0 6,8 Z");
  return path;
}

const QPainterPath& Slash() {
  static const QPainterPath path = ParsePathData(u"M 2,15 L 16,1");
  return path;
}

void Stroke(QPainter& painter, const QPainterPath& path, const QBrush& brush, double width) {
  painter.setPen(QPen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
}

}  // namespace

HideAmountsButton::HideAmountsButton(std::function<void()> refresh_amounts, QWidget* parent)
    : QAbstractButton(parent), refresh_amounts_(std::move(refresh_amounts)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  // The signal reports changes only, so the starting state has to be read here.
  Follow(core::Money::Hidden());
  connect(this, &QAbstractButton::clicked, this,
          [] { AmountPrivacy::Set(!core::Money::Hidden()); });
  // Another window may flip the switch; this button's lifetime ends the subscription.
  connect(&AmountPrivacy::Instance(), &AmountPrivacy::Changed, this, [this](bool hidden) {
    // The state is set first, so the button already agrees with the switch when the window
    // redraws.
    Follow(hidden);
    if (refresh_amounts_) refresh_amounts_();
  });
}

// With the padding this is 34 by 24.
QSize HideAmountsButton::sizeHint() const { return DrawingSize.grownBy(kPadding); }

void HideAmountsButton::Follow(bool hidden) {
  hidden_ = hidden;
  setToolTip(hidden ? QStringLiteral("Mostrar importes") : QStringLiteral("Ocultar importes"));
  update();
}

void HideAmountsButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  const QRect area = QRect(QPoint(), DrawingSize);
  // Centres the drawing: at 34 by 24 the integer centres are (16,11) and (8,7), so the shift is
  // (8,4), exactly the padding.
  painter.translate(QRect(QPoint(), size()).center() - area.center());
  const QBrush brush = DialogKit::Brush(hidden_ ? u"#ffb74d" : u"#8b95a5");
  Stroke(painter, Eye(), brush, kEyeStroke);
  Stroke(painter, Pupil(), brush, kEyeStroke);
  if (hidden_) Stroke(painter, Slash(), brush, kSlashStroke);
}

}  // namespace vc::app
