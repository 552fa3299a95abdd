#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace vc::app {

// The 5-pixel strip right of the left panel: dragging it sets the panel's width, a double press
// shows or hides the panel.
class LeftPanelHandle : public QWidget {
  Q_OBJECT

 public:
  static constexpr int Width = 5;

  // The width given to set_width follows the pointer's position in root, less the panel's left
  // edge there.
  LeftPanelHandle(QWidget* root, QWidget* panel, std::function<void()> toggle,
                  std::function<void(int)> set_width, QWidget* parent = nullptr);

  bool Dragging() const { return dragging_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointer<QWidget> root_;
  QPointer<QWidget> panel_;
  std::function<void()> toggle_;
  std::function<void(int)> set_width_;
  bool dragging_ = false;
};

// The small tab left of the chart area that stays when the panel is hidden: "‹" hides the panel,
// "›" shows it again.
class LeftPanelTab : public QFrame {
  Q_OBJECT

 public:
  static constexpr int Width = 14;
  static constexpr int Height = 64;

  explicit LeftPanelTab(std::function<void()> toggle, QWidget* parent = nullptr);

  QLabel* Arrow() const { return arrow_; }
  // The arrow and the tooltip for a shown or hidden panel.
  void ShowPanelState(bool panel_visible);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Colour(const char* colour);

  std::function<void()> toggle_;
  QLabel* arrow_ = nullptr;
};

// The left panel of a window with its handle and tab: whatever widget the window docks there.
// The panel shows while the user wants it and the window has room for it at its minimum width;
// without room it hides and its tab stays. Its width is the user's: the panel takes it while
// the window has room, and less, down to the minimum, when the charts need the rest.
class LeftPanelChrome {
 public:
  static constexpr int MinWidth = 300;
  static constexpr int MaxWidth = 1000;

  // Builds the handle and the tab, both calling toggle; the caller places the three widgets. The
  // panel starts wanted, with room, at MinWidth.
  LeftPanelChrome(QWidget* root, QWidget* panel, const std::function<void()>& toggle);

  QWidget* Panel() const { return panel_; }
  LeftPanelHandle* Handle() const { return handle_; }
  LeftPanelTab* Tab() const { return tab_; }
  // Shown now.
  bool Visible() const { return panel_ && !panel_->isHidden(); }
  // The user's choice, whether or not there is room for it.
  bool Wanted() const { return wanted_; }
  bool Room() const { return room_; }
  // The panel and the handle show or hide together; the tab follows what shows.
  void SetVisible(bool visible);
  void SetRoom(bool room);
  // The user's width, which the panel keeps while it has room.
  int Width() const { return width_; }
  // Clamped to MinWidth..MaxWidth.
  void SetWidth(int width);

  static int ClampWidth(int width);

 private:
  void Show();

  QPointer<QWidget> panel_;
  QPointer<LeftPanelHandle> handle_;
  QPointer<LeftPanelTab> tab_;
  bool wanted_ = true;
  bool room_ = true;
  int width_ = MinWidth;
};

}  // namespace vc::app
