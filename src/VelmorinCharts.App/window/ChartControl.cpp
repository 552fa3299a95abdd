/*
 * Creates a footprint chart control on the heap under the given parent.
 */
#include "VelmorinCharts.App/window/ChartControl.h"

namespace vc::app {

ChartControl* NewChartControl(QWidget* parent) { return new FootprintChartControl(parent); }

}  // namespace vc::app
