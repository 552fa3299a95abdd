#pragma once

#include <QPointer>
#include <QSplitter>
#include <QWidget>
#include <optional>
#include <vector>

namespace vc::app {

// What a maximise changed, to undo it: the splits and the left panel's visibility from before it
// and the widgets it hid, in the order it hid them.
struct MaximizedState {
  double ChartsSplit = 0;
  double SideSplit = 0;
  bool LeftPanelVisible = true;
  std::vector<QPointer<QWidget>> Hidden;

  bool operator==(const MaximizedState&) const = default;
};

// The charts of a window: the main column on the left, the two side panes one over the other on
// the right, each pair split by a draggable transparent handle. Splits are the share of the first
// part (main column, top pane); they follow the user's drags and survive a maximise, during which
// one chart fills the window. UI thread.
class ChartArea : public QSplitter {
  Q_OBJECT

 public:
  static constexpr double DefaultChartsSplit = 2.0 / 3.0;
  static constexpr double DefaultSideSplit = 0.5;
  static constexpr int HandleWidth = 5;
  // The narrowest the main chart and the side column get while the window has a usable width.
  static constexpr int MainChartMinWidth = 400;
  static constexpr int SideMinWidth = 200;
  // Pane indices of a maximise.
  static constexpr int MainIndex = 0;
  static constexpr int TopIndex = 1;
  static constexpr int BottomIndex = 2;

  ChartArea(QWidget* main_column, QWidget* top_pane, QWidget* bottom_pane,
            QWidget* parent = nullptr);

  QWidget* MainColumn() const { return main_column_; }
  QSplitter* SidePanes() const { return side_; }

  // The share of the main column in both columns, of the top pane in both panes; 4 decimals.
  double ChartsSplit() const;
  double SideSplit() const;
  // A split above 0 replaces the current one; anything else leaves it.
  void SetChartsSplit(double split);
  void SetSideSplit(double split);

  const std::optional<MaximizedState>& Maximized() const { return maximized_; }
  // Hides the visible chrome widgets (null ones skipped) and every chart but the one of index,
  // remembering the splits and whether the left panel showed.
  void MaximizePanel(int index, const std::vector<QWidget*>& chrome, bool left_panel_visible);
  // Undoes the maximise; nothing without one.
  void RestorePanels();

  // The least the charts need: past it, the window's other parts give way first.
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void StyleHandles(QSplitter* splitter);
  void Hide(QWidget* widget);
  void ApplySplits();
  void TakeDraggedSplits();

  QWidget* main_column_;
  QSplitter* side_;
  QWidget* panes_[2];
  double charts_split_ = DefaultChartsSplit;
  double side_split_ = DefaultSideSplit;
  std::optional<MaximizedState> maximized_;
};

}  // namespace vc::app
