/*
 * Draws the toggle and reports clicks without changing its own state: a click emits Toggled with
 * the opposite value, and the look changes only when the owner answers with Show.
 */
#include "VelmorinCharts.App/chart/AutoFollowButton.h"

namespace vc::app {
namespace {

QString LookOf(const char* background, const char* foreground) {
  return QStringLiteral(
             "QPushButton { background-color: %1; color: %2; border: none; border-radius: 6px; "
             "padding: 3px 10px 3px 10px; font-size: 12px; font-weight: 600; "
             "text-align: center; }")
      .arg(QLatin1String(background), QLatin1String(foreground));
}

}  // namespace

AutoFollowButton::AutoFollowButton(QWidget* parent) : QPushButton(QStringLiteral("Auto"), parent) {
  // Otherwise Enter in a dialog could press this button.
  setAutoDefault(false);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The state is read at the click, so two clicks without a Show between them ask for the same
  // value.
  connect(this, &QPushButton::clicked, this, [this] { emit Toggled(!is_on_); });
  Show(true);
}

// Sets state, colours and tooltip together; unlike QWidget::show, it does not touch visibility.
void AutoFollowButton::Show(bool on) {
  is_on_ = on;
  // Both looks are built once and shared by every button.
  static const QString on_look = LookOf(OnBackground, OnForeground);
  static const QString off_look = LookOf(OffBackground, OffForeground);
  setStyleSheet(on ? on_look : off_look);
  setToolTip(on ? QStringLiteral("Auto activado: este panel cambia de temporalidad cuando cambia "
                                 "la del principal. Pulsa para fijarla")
                : QStringLiteral("Auto desactivado: la temporalidad solo cambia a mano. Pulsa "
                                 "para que siga al principal"));
}

}  // namespace vc::app
