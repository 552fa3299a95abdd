/*
 * Hosts the splash card in a translucent, frameless window of the same size and logs once how long
 * after the process start it was shown. Start-up code calls Tick between its steps to redraw the
 * card without returning to the event loop.
 */
#include "VelmorinCharts.App/shell/SplashWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <string>

#include "core/util/AppLog.h"
#include "core/util/ProcessStart.h"
#include "core/util/Rounding.h"

namespace vc::app {

SplashWindow::SplashWindow()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(SplashCard::Width, SplashCard::Height);
  card_ = new SplashCard;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card_);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area(QPoint(), size());
    area.moveCenter(screen->availableGeometry().center());
    move(area.topLeft());
  }
}

void SplashWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window that is hidden and shown again gets another show event; only the first one measures
  // the start-up.
  if (reported_visible_) return;
  reported_visible_ = true;
  if (const std::optional<double> since_start = core::MillisecondsSinceProcessStart()) {
    core::AppLog::Info(
        "Splash visible a los " +
        std::to_string(core::SaturatingToInt64(core::RoundAwayFromZero(*since_start))) +
        " ms de lanzar el proceso");
  }
}

void SplashWindow::Tick(SplashWindow* splash) {
  if (splash == nullptr || !splash->isVisible()) return;
  // repaint draws before it returns, whereas update would wait for the event loop.
  splash->card_->repaint();
}

}  // namespace vc::app
