#include "VelmorinCharts.App/window/ChartControl.h"

namespace vc::app {

ChartControl* NewChartControl(QWidget* parent) { return new ChartAreaPlaceholder(parent); }

}  // namespace vc::app
