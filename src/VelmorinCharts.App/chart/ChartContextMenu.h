#pragma once

#include <QPointF>

class QMenu;

namespace vc::app {

class FootprintChartControl;

// The menu of a right click on a chart, built afresh for the clicked point: the drawing under
// the pointer alone, or else limit and stop orders at the clicked price, the clearing of
// drawings and volume-profile ranges, and the chart-wide requests. Its entries act on the chart
// or raise the chart's signals; the prices and suggestions are those of the moment of the click.
class ChartContextMenu {
 public:
  // The menu for a click at `point` of the chart (which owns it); selecting the drawing under
  // the point when the menu is about that drawing. The caller opens it.
  static QMenu* Build(FootprintChartControl& chart, QPointF point);
};

}  // namespace vc::app
