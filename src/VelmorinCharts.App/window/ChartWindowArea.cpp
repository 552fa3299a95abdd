#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "VelmorinCharts.App/window/ChartStack.h"
#include "VelmorinCharts.App/window/ChartWindow.h"

// The chart area of the window: the main column and the side panes between splitters, and the
// maximise of one chart.
namespace vc::app {

QWidget* ChartWindow::BuildChartArea() {
  auto* stack = new ChartStack;
  stack->AddCovering(chart_);
  stack->AddInCorner(lower_window_, LowerTimeframeWindow::RightMargin,
                     LowerTimeframeWindow::BottomMargin);
  stack->AddCovering(shield_);
  stack->AddAtTop(banner_, BannerTopMargin);
  // The main chart keeps a usable width; the side panes and the left panel give way first.
  stack->setMinimumWidth(ChartArea::MainChartMinWidth);
  auto* main_column = new QWidget;
  auto* column = new QVBoxLayout(main_column);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  chips_ = new TimeframeChips;
  column->addWidget(BuildChipBar());
  if (trading_panel_) {
    // The main trading panel is docked right of the main chart, which takes what is left.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(stack, 1);
    row->addWidget(trading_panel_);
    column->addLayout(row, 1);
  } else {
    column->addWidget(stack, 1);
  }
  chart_area_ = new ChartArea(main_column, panes_[0], panes_[1]);
  return chart_area_;
}

void ChartWindow::WireMaximize() {
  const std::vector<ChartControl*> charts = AllCharts();
  for (size_t i = 0; i < charts.size(); ++i) {
    // Asking again from any chart, also a hidden one, restores.
    connect(charts[i], &ChartControl::MaximizeRequested, this, [this, index = static_cast<int>(i)] {
      if (Maximized()) {
        RestorePanels();
      } else {
        MaximizePanel(index);
      }
    });
  }
  // Escape must reach the maximise before any chart or text box of the window takes it.
  qApp->installEventFilter(this);
}

std::vector<QWidget*> ChartWindow::ChromeElements() const {
  // The menu bar is the root layout's, with the hide-amounts button beside the menu.
  std::vector<QWidget*> chrome{
      layout()->menuBar(), top_row_, drawing_tools_,
      status_bar_ != nullptr ? static_cast<QWidget*>(status_bar_) : feed_status_text_};
  if (left_chrome_) {
    chrome.insert(chrome.end(),
                  {left_chrome_->Panel(), left_chrome_->Handle(), left_chrome_->Tab()});
  }
  return chrome;
}

void ChartWindow::LinkCrosshairs() {
  for (ChartControl* chart : AllCharts()) {
    connect(chart, &ChartControl::CrosshairMoved, this,
            [this, chart](std::optional<CrosshairPoint> point) {
              for (ChartControl* other : AllCharts()) {
                if (other != chart) other->SetSyncedCrosshair(point);
              }
            });
  }
}

void ChartWindow::MaximizePanel(int index) {
  // Without a left panel it counts as visible; one hidden for want of room is still wanted.
  chart_area_->MaximizePanel(index, ChromeElements(), !left_chrome_ || left_chrome_->Wanted());
}

void ChartWindow::RestorePanels() {
  chart_area_->RestorePanels();
  // The window may have changed size meanwhile.
  FitLeftPanel();
}

bool ChartWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && Maximized()) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && widget != nullptr &&
        widget->window() == this) {
      RestorePanels();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ChartWindow::RestoreViewState(const core::WindowLayout& layout) {
  const std::vector<ChartControl*> charts = AllCharts();
  for (size_t i = 0; i < charts.size() && i < layout.ChartZooms.size(); ++i) {
    charts[i]->RestoreZoom(layout.ChartZooms[i]);
  }
  chart_area_->SetChartsSplit(layout.ChartsSplit);
  chart_area_->SetSideSplit(layout.SideSplit);
}

}  // namespace vc::app
