#pragma once

#include <functional>
#include <memory>
#include <string>

#include "VelmorinCharts.App/options/GammaController.h"
#include "core/indicators/ActiveIndicators.h"
#include "core/marketdata/Timeframe.h"
#include "core/options/GammaLevelsService.h"

namespace vc::app {

using GammaServiceFactory = std::function<std::unique_ptr<core::GammaLevelsService>()>;

// Points a chart's gamma at its indicator list: the visible gamma_levels entry, or none. The
// controller is made on first use, over a service of the factory when there is one.
void ConfigureChartGamma(std::unique_ptr<GammaController>& gamma, FootprintChartControl& chart,
                         const GammaServiceFactory& services,
                         const core::ActiveIndicators& indicators, const std::string& symbol,
                         const core::Timeframe& timeframe);

}  // namespace vc::app
