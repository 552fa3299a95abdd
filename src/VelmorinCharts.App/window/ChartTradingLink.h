#pragma once

#include "VelmorinCharts.App/window/ChartControl.h"

namespace vc::app {

class TradingPanel;

// Sends a chart's trading gestures (orders, cancels, moves, the close box, plan legs) to the
// panel that trades its instrument; the connections end with either object.
void LinkChartToTradingPanel(ChartControl* chart, TradingPanel* panel);

}  // namespace vc::app
