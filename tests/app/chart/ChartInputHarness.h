#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cstdint>
#include <memory>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "app/chart/ChartEngineFixture.h"
#include "core/chart/ChartGeometry.h"

namespace vc::app::test {

// A shown chart of thirty ES candles (the sawtooth of EngineWithCandles, all in view) that
// receives synthetic pointer, wheel and key events as the platform would deliver them. Event
// times are the harness's own, so click series never depend on the machine's speed.
class ChartInputHarness {
 public:
  static constexpr int Candles = 30;
  static constexpr double LastClose = 5001.75;  // the forming candle's close

  explicit ChartInputHarness(std::shared_ptr<core::ChartEngine> engine = EngineWithCandles(Candles))
      : engine_(std::move(engine)) {
    control_.resize(640, 400);
    control_.SetInitialZoom(core::ChartGeometry::ZoomToFit(Candles, 640));
    control_.Attach(engine_);
    control_.show();
  }

  // The control is on screen and has drawn its first frame.
  bool Ready() {
    return QTest::qWaitForWindowExposed(&control_) &&
           QTest::qWaitFor([this] { return control_.Layout().has_value(); }, 5000);
  }

  FootprintChartControl& Control() { return control_; }
  const core::FootprintLayout& Layout() const { return *control_.Layout(); }
  static double OpenOf(int index) { return FirstOpen + 60.0 * index; }
  // The centre of a candle's body at a price's row.
  QPointF At(int index, double price) const {
    return QPointF(Layout().ColumnLeft(index) + Layout().BodyWidth / 2, YOf(price));
  }
  double YOf(double price) const { return Layout().PriceToTop(price) + Layout().RowHeight / 2; }
  QPointF OnAxis(double y = 100) const { return QPointF(Layout().AxisLeft + 20, y); }
  // Draws the chart again, so that the layout follows the view.
  void Redraw() { control_.repaint(); }

  // A press `gap_ms` after the previous one: 1000 starts a new click series, 50 continues it.
  void Press(QPointF point, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, uint64_t gap_ms = 1000) {
    time_ += gap_ms;
    held_ = button;
    Send(QEvent::MouseButtonPress, point, button, button, modifiers);
  }
  void Release(QPointF point) {
    const Qt::MouseButton button = held_;
    held_ = Qt::NoButton;
    Send(QEvent::MouseButtonRelease, point, button, Qt::NoButton, Qt::NoModifier);
  }
  void Move(QPointF point) { Send(QEvent::MouseMove, point, Qt::NoButton, held_, Qt::NoModifier); }
  void Click(QPointF point, uint64_t gap_ms = 1000,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Press(point, Qt::LeftButton, modifiers, gap_ms);
    Release(point);
  }
  void DoubleClick(QPointF point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Click(point, 1000, modifiers);
    Click(point, 50, modifiers);
  }
  void Drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Press(from, Qt::LeftButton, modifiers);
    Move(to);
    Release(to);
  }
  void Wheel(QPointF point, int angle_delta_y) {
    QWheelEvent event(point, control_.mapToGlobal(point), QPoint(), QPoint(0, angle_delta_y),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&control_, &event);
  }
  // True when the chart took the key.
  bool Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool auto_repeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), auto_repeat);
    event.ignore();
    QApplication::sendEvent(&control_, &event);
    return event.isAccepted();
  }
  void KeyUp(int key, bool auto_repeat = false) {
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, QString(), auto_repeat);
    QApplication::sendEvent(&control_, &event);
  }

 private:
  void Send(QEvent::Type type, QPointF point, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, point, control_.mapToGlobal(point), button, buttons, modifiers);
    event.setTimestamp(time_);
    QApplication::sendEvent(&control_, &event);
  }

  std::shared_ptr<core::ChartEngine> engine_;
  FootprintChartControl control_;
  uint64_t time_ = 1'000'000;
  Qt::MouseButton held_ = Qt::NoButton;
};

}  // namespace vc::app::test
