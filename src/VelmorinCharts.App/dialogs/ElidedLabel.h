#pragma once

#include <QLabel>
#include <QSize>

namespace vc::app {

// A one-line label that takes what room it is given and ends its text with an ellipsis when
// the text does not fit; text() keeps the whole text.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vc::app
