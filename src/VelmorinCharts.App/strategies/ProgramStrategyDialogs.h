#pragma once

#include "VelmorinCharts.App/strategies/ChartStrategies.h"

namespace vc::app {

// The program's strategy catalog and settings dialogs, opened window-modal over the owner.
ChartStrategies::Dialogs ProgramStrategyDialogs();

}  // namespace vc::app
