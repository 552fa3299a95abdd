#pragma once

#include <QElapsedTimer>
#include <QPainter>
#include <QRectF>
#include <QTimer>
#include <QWidget>

namespace vc::app {

// The splash's content, drawn by hand: a dark card with the logo mark, the product name, the
// tagline, the version and an animated loading bar. Repaints itself every 33 ms while shown.
class SplashCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr int Width = 560;
  static constexpr int Height = 300;
  static constexpr int RepaintMs = 33;

  static inline const QColor Accent{QRgb{0x3d8bfd}};
  static inline const QColor Muted{QRgb{0x7d8590}};
  static inline const QColor IdleSquare{QRgb{0x21262d}};

  explicit SplashCard(QWidget* parent = nullptr);

  // Draws the whole card in its own 560 x 300 coordinates, the bar as it is `seconds` after
  // the card was created.
  static void Render(QPainter& painter, double seconds);
  // The logo mark fitted in a square.
  static void RenderLogo(QPainter& painter, const QRectF& square);

  double ElapsedSeconds() const { return clock_.nsecsElapsed() / 1e9; }
  bool Animating() const { return repaint_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QElapsedTimer clock_;
  QTimer repaint_;
};

}  // namespace vc::app
