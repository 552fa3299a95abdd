#include <algorithm>

#include "VelmorinCharts.App/window/ChartWindow.h"

namespace vc::app {

core::WindowLayout ChartWindow::CaptureLayout() const {
  core::WindowLayout layout;
  layout.Symbol = instrument_->Symbol;
  layout.TimeframeCode = std::string(timeframe_->Code);
  const QPoint position = windowState() == Qt::WindowNoState ? pos() : last_normal_position_;
  layout.X = position.x();
  layout.Y = position.y();
  layout.Width = std::max(MinCapturedSize, width());
  layout.Height = std::max(MinCapturedSize, height());
  layout.IsMaximized =
      windowState().testFlag(Qt::WindowMaximized) && !windowState().testFlag(Qt::WindowFullScreen);
  // The window does not yet own the left panel, the chart zooms or the splits: what it was
  // opened with is written back unchanged, so saving never loses them.
  if (layout_) {
    layout.LeftPanelVisible = layout_->LeftPanelVisible;
    layout.ChartZooms = layout_->ChartZooms;
    layout.LeftPanelWidth = layout_->LeftPanelWidth;
    layout.ChartsSplit = layout_->ChartsSplit;
    layout.SideSplit = layout_->SideSplit;
  } else {
    layout.LeftPanelVisible = true;
  }
  layout.HistoryDays = history_days_;
  for (size_t i = 0; i < panes_.size(); ++i) {
    layout.SideHistoryDays.push_back(panes_[i]->HistoryDays());
  }
  for (size_t i = 0; i < panes_.size(); ++i) {
    const int index = static_cast<int>(i);
    layout.SideTimeframes.push_back(
        group_->IsSideTimeframeChosen(index)
            ? std::string(group_->SideTimeframe(index, *timeframe_).Code)
            : std::string());
  }
  layout.FootprintMode = footprint_mode_;
  layout.Style = style_;
  return layout;
}

}  // namespace vc::app
