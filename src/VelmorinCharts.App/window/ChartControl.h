#pragma once

#include <QWidget>

#include "VelmorinCharts.App/window/ChartAreaPlaceholder.h"

namespace vc::app {

// The chart control every chart of a window is built with. It is attached to its engine after
// the engine exists.
using ChartControl = ChartAreaPlaceholder;

ChartControl* NewChartControl(QWidget* parent = nullptr);

}  // namespace vc::app
