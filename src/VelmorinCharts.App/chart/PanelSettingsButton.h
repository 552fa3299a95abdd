#pragma once

#include <QToolButton>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace vc::app {

class OptionalNumberBox;

// The gear button of a chart pane. Its flyout sets from which zoom the footprint numbers are
// shown and, for the main chart only, switches the lower-timeframe window and sets its size. It
// only reports the user's choices; the owner stores and applies them and shows the stored values
// back without raising events. UI thread.
class PanelSettingsButton : public QToolButton {
  Q_OBJECT

 public:
  static constexpr double MinZoom = 0.26;
  static constexpr double MaxZoom = 3;

  explicit PanelSettingsButton(QWidget* parent = nullptr);

  // Show the values without raising their events; the zoom rounded to two decimals.
  void Show(double zoom);
  void ShowLowerTimeframeSize(int width, int height);
  void ShowLowerTimeframeWindow(bool on);
  // The pane's current zoom, offered by "Usar el zoom actual"; none by default.
  void SetCurrentZoom(std::function<double()> current_zoom) {
    current_zoom_ = std::move(current_zoom);
  }
  // Opens the flyout under the button.
  void Open();

  // A whole-number box from `minimum` to `maximum` stepping by 10.
  static OptionalNumberBox* SizeBox(int minimum, int maximum);

  // The flyout and its parts. The lower-timeframe section is hidden until the owner shows it.
  QFrame* Flyout() const { return flyout_; }
  QWidget* LowerTimeframeSection() const { return lower_section_; }
  OptionalNumberBox* ZoomBox() const { return zoom_box_; }
  QLabel* ZoomHint() const { return zoom_hint_; }
  QPushButton* UseCurrentZoomButton() const { return use_current_zoom_; }
  QCheckBox* LowerTimeframeCheck() const { return lower_check_; }
  OptionalNumberBox* WidthBox() const { return width_box_; }
  OptionalNumberBox* HeightBox() const { return height_box_; }

 signals:
  void NumbersMinZoomChanged(double zoom);
  void LowerTimeframeWindowChanged(bool on);
  void LowerTimeframeSizeChanged(int width, int height);

 private:
  QWidget* BuildLowerTimeframeSection();
  void UseCurrentZoom();
  void OnSizeChanged();

  std::function<double()> current_zoom_;
  bool updating_ = false;
  QFrame* flyout_ = nullptr;
  OptionalNumberBox* zoom_box_ = nullptr;
  QLabel* zoom_hint_ = nullptr;
  QPushButton* use_current_zoom_ = nullptr;
  QWidget* lower_section_ = nullptr;
  QCheckBox* lower_check_ = nullptr;
  OptionalNumberBox* width_box_ = nullptr;
  OptionalNumberBox* height_box_ = nullptr;
};

}  // namespace vc::app
