#pragma once

#include <QTest>
#include <QWidget>

namespace vc::app::test {

// A widget that counts its paint events.
class PaintCounter : public QWidget {
 public:
  PaintCounter() { resize(120, 80); }
  int Paints() const { return paints_; }
  void Forget() { paints_ = 0; }

 protected:
  void paintEvent(QPaintEvent*) override { ++paints_; }

 private:
  int paints_ = 0;
};

// Shows the widget, lets its first paints happen and forgets them.
inline void ShowAndSettle(PaintCounter& widget) {
  widget.show();
  (void)QTest::qWaitForWindowExposed(&widget);
  QTest::qWait(20);
  widget.Forget();
}

}  // namespace vc::app::test
