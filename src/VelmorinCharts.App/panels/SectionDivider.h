#pragma once

#include <QWidget>
#include <functional>

namespace vc::app {

// The bar between two stacked sections. A left-button press calls the press callback; every
// move until the release calls the drag callback with the distance moved since the press
// (positive downwards), measured in the parent so that the bar's own movement does not count.
class SectionDivider : public QWidget {
  Q_OBJECT

 public:
  static inline const QColor Fill{QRgb{0x30363d}};

  SectionDivider(int height, std::function<void()> on_press, std::function<void(double)> on_drag,
                 QWidget* parent = nullptr);

  bool Dragging() const { return dragging_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  double ParentY(const QMouseEvent& event) const;

  std::function<void()> on_press_;
  std::function<void(double)> on_drag_;
  bool dragging_ = false;
  double start_y_ = 0;
};

}  // namespace vc::app
