#pragma once

#include <QWidget>

#include "VelmorinCharts.App/window/WindowMenu.h"

namespace vc::app {

class ChartWindow;

// The menu of one chart window: what each entry does to the window, and the bar at the top of
// the window that holds the menu and the amount-privacy button. UI thread.
class ChartWindowMenu {
 public:
  // The entries the window offers, each acting on it; the window outlives the menu.
  static WindowMenuCommands CommandsFor(ChartWindow& window);
  // The menu bar followed by the amount-privacy button, on the dark strip of the window's top.
  static QWidget* BuildMenuWithHideAmountsButton(ChartWindow& window, WindowMenu* menu);
};

}  // namespace vc::app
