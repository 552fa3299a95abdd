#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/util/Rounding.h"

// The left panel at the window's left edge, with its resize handle and its tab.
namespace vc::app {

void ChartWindow::DockLeftPanel(QWidget* panel) {
  left_chrome_ = std::make_unique<LeftPanelChrome>(this, panel, [this] { ToggleLeftPanel(); });
  // Panel, handle and tab in that order, so the tab stays on screen while the panel is hidden.
  middle_row_->insertWidget(0, panel);
  middle_row_->insertWidget(1, left_chrome_->Handle());
  middle_row_->insertWidget(2, left_chrome_->Tab(), 0, Qt::AlignVCenter);
  if (layout_) {
    SetLeftPanelVisible(layout_->LeftPanelVisible);
    if (layout_->LeftPanelWidth > 0) {
      left_chrome_->SetWidth(core::SaturatingToInt32(core::RoundHalfEven(layout_->LeftPanelWidth)));
    }
  } else {
    SetLeftPanelVisible(true);
  }
}

void ChartWindow::SetLeftPanelVisible(bool visible) {
  if (left_chrome_) left_chrome_->SetVisible(visible);
}

void ChartWindow::ToggleLeftPanel() {
  if (left_chrome_) SetLeftPanelVisible(!left_chrome_->Visible());
}

}  // namespace vc::app
