/*
 * Creates a chart's gamma controller on the first call and reconfigures that same controller on
 * later calls, so a later change of factory has no effect on it. With an empty factory the
 * controller gets a null service. Only a visible entry is looked up, so hiding it counts as
 * removing it.
 */
#include "VelmorinCharts.App/window/ChartGamma.h"

#include "core/indicators/EntrySettings.h"
#include "core/options/GammaLevelsIndicator.h"

namespace vc::app {

void ConfigureChartGamma(std::unique_ptr<GammaController>& gamma, FootprintChartControl& chart,
                         const GammaServiceFactory& services,
                         const core::ActiveIndicators& indicators, const std::string& symbol,
                         const core::Timeframe& timeframe) {
  if (!gamma) gamma = std::make_unique<GammaController>(chart, services ? services() : nullptr);
  gamma->Configure(
      core::EntrySettings<core::GammaLevelsSettings>(indicators, core::GammaLevelsIndicator().Key(),
                                                     core::EntryVisibility::VisibleOnly),
      symbol, timeframe);
}

}  // namespace vc::app
