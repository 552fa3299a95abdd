#pragma once

#include <QPushButton>

namespace vc::app {

// The "Auto" toggle of a side pane: whether the pane follows the main chart's timeframe. A click
// only asks for the opposite state; the owner decides and shows the result with Show.
class AutoFollowButton : public QPushButton {
  Q_OBJECT

 public:
  static inline const char* const OnBackground = "#2ea67a";
  static inline const char* const OnForeground = "#0d1117";
  static inline const char* const OffBackground = "#2b313a";
  static inline const char* const OffForeground = "#c9d1d9";

  explicit AutoFollowButton(QWidget* parent = nullptr);

  bool IsOn() const { return is_on_; }
  // Stores the state and gives the button its look and tooltip.
  void Show(bool on);

 signals:
  // Every click, with the opposite of IsOn.
  void Toggled(bool requested);

 private:
  bool is_on_ = true;
};

}  // namespace vc::app
