#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/ChartWindowFiles.h"

// The MES hedge of the main window: its route over the main trading panel, its two files and its
// manager, stepped by the window timer.
namespace vc::app {

void ChartWindow::BuildHedge(ChartWindowInputs& inputs) {
  if (!is_main_ || !trading_panel_) return;
  const std::string settings_file = ChartWindowFiles::HedgeSettingsFile(
      inputs.HedgeStore ? std::optional(inputs.HedgeStore->Path()) : std::nullopt);
  core::HedgeRoute route(
      [panel = trading_panel_]() -> core::ITradingSession* {
        return panel ? panel->Session().get() : nullptr;
      },
      [this] { return main_engine_->Latest(); });
  hedge_ = std::make_unique<core::HedgeStrategyManager>(
      core::HedgeSettingsStore(settings_file),
      [this] {
        std::vector<core::ChartSnapshotPtr> panes{main_engine_->Latest()};
        for (SidePane* pane : panes_) panes.push_back(pane->Engine()->Latest());
        return panes;
      },
      [this](const std::string& text) { ReportStrategy(QString::fromStdString(text)); },
      std::move(route),
      core::HedgeRealStateStore(ChartWindowFiles::HedgeRealStateFile(settings_file)), now_);
  connect(trading_panel_, &TradingPanel::ExecutionReported, hedge_.get(),
          &core::HedgeStrategyManager::OnExecution);
}

}  // namespace vc::app
