#pragma once

#include <QAbstractButton>
#include <QSize>
#include <functional>

namespace vc::app {

// The eye button beside the menu bar: hides or shows money amounts in every window through
// AmountPrivacy and follows the switch whoever flips it. On each change it runs the refresh it
// was given (the window redrawing its amounts). UI thread.
class HideAmountsButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr QSize DrawingSize{18, 16};

  explicit HideAmountsButton(std::function<void()> refresh_amounts, QWidget* parent = nullptr);

  // Whether it shows amounts as hidden: the slash drawn, strokes amber.
  bool ShowsHidden() const { return hidden_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Follow(bool hidden);

  std::function<void()> refresh_amounts_;
  bool hidden_ = false;
};

}  // namespace vc::app
