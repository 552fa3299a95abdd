#include "VelmorinCharts.App/strategies/HelpToolTip.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QStringList>
#include <QToolTip>

namespace vc::app {
namespace {

// The tooltip's padding and border (the style sheet's 6 px and 1 px a side) sit inside the
// block's width.
constexpr int kFrameWidth = 2 * (6 + 1);

}  // namespace

HelpToolTip::HelpToolTip(QWidget* control, int delay_ms, int width)
    : QObject(control), control_(control), width_(width) {
  timer_.setSingleShot(true);
  timer_.setInterval(delay_ms);
  connect(&timer_, &QTimer::timeout, this, &HelpToolTip::Show);
  control->installEventFilter(this);
}

QString HelpToolTip::Wrapped(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList lines;
  for (const QString& paragraph : text.split(u'\n')) {
    QString line;
    for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
      const QString longer = line.isEmpty() ? word : line + u' ' + word;
      if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
        lines.append(line);
        line = word;
      } else {
        line = longer;
      }
    }
    lines.append(line);
  }
  return lines.join(u'\n');
}

bool HelpToolTip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_) {
    switch (event->type()) {
      case QEvent::Enter:
        timer_.start();
        break;
      case QEvent::Leave:
      case QEvent::MouseButtonPress:
      case QEvent::Hide:
        timer_.stop();
        break;
      case QEvent::ToolTip:
        // Ours comes from the timer; the application's own would show the unwrapped text later.
        if (!control_->toolTip().isEmpty()) return true;
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void HelpToolTip::Show() {
  if (!control_ || !control_->isVisible() || control_->toolTip().isEmpty()) return;
  // A part of the control with a tooltip of its own (a button inside it) keeps that one.
  for (QWidget* under = QApplication::widgetAt(QCursor::pos()); under && under != control_;
       under = under->parentWidget()) {
    if (!under->toolTip().isEmpty()) return;
  }
  if (!control_->rect().contains(control_->mapFromGlobal(QCursor::pos()))) return;
  const QString block =
      Wrapped(control_->toolTip(), QFontMetrics(QToolTip::font()), width_ - kFrameWidth);
  QToolTip::showText(QCursor::pos(), block, control_);
}

}  // namespace vc::app
