/*
 * Gives a checkable button the look of a switch, with both size hints equal to the track that
 * paintEvent draws.
 */
#pragma once

#include <QAbstractButton>

namespace vc::app {

// An on/off switch without captions.
class ToggleSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {40, 22}; }
  QSize minimumSizeHint() const override { return {40, 22}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vc::app
