#pragma once

#include <QWidget>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"

namespace vc::app {

// The chart control every chart of a window is built with. It is attached to its engine after
// the engine exists.
using ChartControl = FootprintChartControl;

ChartControl* NewChartControl(QWidget* parent = nullptr);

}  // namespace vc::app
