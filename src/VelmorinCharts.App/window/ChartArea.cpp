/*
 * Lays out a main column beside a side column of two stacked panes, using one splitter nested in
 * another. The proportions live in charts_split_ and side_split_ as shares, and pixel sizes are
 * derived from them on each resize; a dragged handle updates the shares. Maximizing hides the
 * other widgets and remembers which ones, and while it lasts neither resizes nor drags touch the
 * shares.
 */
#include "VelmorinCharts.App/window/ChartArea.h"

#include <QEvent>
#include <QList>
#include <algorithm>
#include <cmath>

#include "VelmorinCharts.App/window/WindowPlacement.h"

namespace vc::app {
namespace {

// Splitter sizes are whole pixels; this many parts keep four decimals of a split.
constexpr double kParts = 1'000'000;

// The second part is the remainder, so both always add up to 1,000,000: a share of 0.6667 gives
// 666,700 and 333,300.
QList<int> Parts(double share) {
  const int first = static_cast<int>(std::lround(share * kParts));
  return {first, static_cast<int>(kParts) - first};
}

}  // namespace

ChartArea::ChartArea(QWidget* main_column, QWidget* top_pane, QWidget* bottom_pane, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      main_column_(main_column),
      side_(new QSplitter(Qt::Vertical)),
      panes_{top_pane, bottom_pane} {
  setChildrenCollapsible(false);
  side_->setChildrenCollapsible(false);
  side_->setMinimumWidth(SideMinWidth);
  side_->addWidget(top_pane);
  side_->addWidget(bottom_pane);
  addWidget(main_column);
  addWidget(side_);
  StyleHandles(this);
  StyleHandles(side_);
  ApplySplits();
  // Dragging the outer handle can resize the side column without resizing this widget, so
  // resizeEvent alone would miss it.
  side_->installEventFilter(this);
  // The signal comes from moving a handle, not from setSizes, so applying the shares does not feed
  // back into them.
  connect(this, &QSplitter::splitterMoved, this, &ChartArea::TakeDraggedSplits);
  connect(side_, &QSplitter::splitterMoved, this, &ChartArea::TakeDraggedSplits);
}

void ChartArea::StyleHandles(QSplitter* splitter) {
  splitter->setHandleWidth(HandleWidth);
  splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: transparent; }"));
}

QSize ChartArea::sizeHint() const { return minimumSizeHint(); }

double ChartArea::ChartsSplit() const { return SplitOf(charts_split_, 1 - charts_split_); }

double ChartArea::SideSplit() const { return SplitOf(side_split_, 1 - side_split_); }

void ChartArea::SetChartsSplit(double split) {
  // Written as a negation so that NaN is refused along with zero and negative values. Anything
  // above 1 is cut to 1.
  if (!(split > 0)) return;
  charts_split_ = std::min(split, 1.0);
  ApplySplits();
}

void ChartArea::SetSideSplit(double split) {
  if (!(split > 0)) return;
  side_split_ = std::min(split, 1.0);
  ApplySplits();
}

void ChartArea::MaximizePanel(int index, const std::vector<QWidget*>& chrome,
                              bool left_panel_visible) {
  // Must be filled before the first Hide, which appends to its list.
  maximized_ = MaximizedState{ChartsSplit(), SideSplit(), left_panel_visible, {}};
  for (QWidget* widget : chrome) Hide(widget);
  if (index == MainIndex) {
    Hide(side_);
  } else {
    Hide(main_column_);
    // Hides the pane that was not asked for: TopIndex hides panes_[1], and the bottom one hides
    // panes_[0].
    Hide(panes_[index == TopIndex ? 1 : 0]);
  }
}

void ChartArea::RestorePanels() {
  if (!maximized_) return;
  const MaximizedState state = *maximized_;
  // Reset before anything is shown, so that resizes caused by showing the widgets are handled
  // normally again.
  maximized_.reset();
  for (const QPointer<QWidget>& widget : state.Hidden) {
    // A widget may have been destroyed while it was hidden; its pointer is then null.
    if (widget) widget->setVisible(true);
  }
  charts_split_ = state.ChartsSplit > 0 ? state.ChartsSplit : DefaultChartsSplit;
  side_split_ = state.SideSplit > 0 ? state.SideSplit : DefaultSideSplit;
  ApplySplits();
}

void ChartArea::Hide(QWidget* widget) {
  // Widgets that were already hidden are not recorded, so RestorePanels does not reveal something
  // the user had switched off.
  if (widget == nullptr || widget->isHidden()) return;
  widget->setVisible(false);
  maximized_->Hidden.emplace_back(widget);
}

void ChartArea::ApplySplits() {
  // The splitter scales the parts to its length; a resize applies them again, so the shares hold
  // while the window changes size.
  setSizes(Parts(charts_split_));
  side_->setSizes(Parts(side_split_));
}

void ChartArea::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  if (!maximized_) ApplySplits();
}

bool ChartArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == side_ && event->type() == QEvent::Resize && !maximized_) {
    side_->setSizes(Parts(side_split_));
  }
  // The event is only observed; the base class decides whether it goes on.
  return QSplitter::eventFilter(watched, event);
}

void ChartArea::TakeDraggedSplits() {
  // A splitter reports size 0 for hidden widgets, which would overwrite the shares with a
  // meaningless split.
  if (maximized_) return;
  const QList<int> columns = sizes();
  const QList<int> rows = side_->sizes();
  const double charts = SplitOf(columns[0], columns[1]);
  const double side = SplitOf(rows[0], rows[1]);
  if (charts > 0) charts_split_ = charts;
  if (side > 0) side_split_ = side;
}

}  // namespace vc::app
