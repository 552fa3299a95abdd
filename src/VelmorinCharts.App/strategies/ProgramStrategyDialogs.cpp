#include "VelmorinCharts.App/strategies/ProgramStrategyDialogs.h"

namespace vc::app {

ChartStrategies::Dialogs ProgramStrategyDialogs() { return {}; }

}  // namespace vc::app
