/*
 * Side-pane sinks default to empty lists, so only inputs with panes override them.
 */
#include "core/marketdata/IChartInput.h"

namespace vc::core {

std::vector<SideHistorySink> IChartInput::SideHistorySinks(const Timeframe&) { return {}; }

std::vector<SideRecordedSink> IChartInput::SideRecordedSinks(const Timeframe&) { return {}; }

}  // namespace vc::core
