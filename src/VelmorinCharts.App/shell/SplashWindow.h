#pragma once

#include <QWidget>

#include "VelmorinCharts.App/shell/SplashCard.h"

namespace vc::app {

// The borderless card shown while the program starts: 560 x 300, always on top, out of the
// taskbar, centred on the screen; only the card's rounded shape is visible.
class SplashWindow : public QWidget {
  Q_OBJECT

 public:
  SplashWindow();

  // Repaints the card at once, so it keeps moving while the caller holds the UI thread between
  // long start-up steps. Does nothing for a null splash.
  static void Tick(SplashWindow* splash);

  SplashCard* Card() const { return card_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  SplashCard* card_;
  bool reported_visible_ = false;
};

}  // namespace vc::app
