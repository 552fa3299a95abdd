#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/ChartStyle.h"

namespace vc::core {

// The view of one chart of a window when it was saved.
struct ChartZoomState {
  double Zoom = 0;           // horizontal zoom (the chart view clamps it when it restores it)
  double VerticalScale = 0;  // vertical scale of the price axis
  bool AutoFit = false;      // the price axis fits the visible candles

  bool operator==(const ChartZoomState&) const = default;
};

// The saved state of one chart window. Changes are copies with some members replaced.
struct WindowLayout {
  // A window X position below this means that no position was saved: the window opens centred.
  static constexpr int32_t NoPositionBelow = -29999;

  std::string Symbol;         // a registered instrument symbol
  std::string TimeframeCode;  // the main chart's timeframe ("M5")
  int32_t X = 0;
  int32_t Y = 0;
  double Width = 0;  // device-independent units
  double Height = 0;
  bool IsMaximized = false;
  bool LeftPanelVisible = false;
  // Per side pane (top, then bottom): a timeframe code, or empty to follow the main chart.
  std::vector<std::string> SideTimeframes;
  // Per side pane: history depth in days, 0 = not set.
  std::vector<int32_t> SideHistoryDays;
  int32_t HistoryDays = 0;  // the main chart's depth; outside 1..3650 the timeframe's default
  // The main chart, then the top and the bottom side pane.
  std::vector<ChartZoomState> ChartZooms;
  // One flag per chart (same order); kept by the store, not applied by the window.
  std::vector<bool> DrawingToolbarsCollapsed;
  // Share of the chart area given to the main chart, in (0.05, 0.95); 0 = not set.
  double ChartsSplit = 0;
  // Share of the side column given to the upper pane, in (0.05, 0.95); 0 = not set.
  double SideSplit = 0;
  double LeftPanelWidth = 0;  // 0 = not set
  bool FootprintMode = true;
  ChartStyle Style = ChartStyle::Candles;

  bool operator==(const WindowLayout&) const = default;
};

// The open windows in window order; the first is the main window.
struct WorkspaceLayout {
  std::vector<WindowLayout> Windows;

  static const WorkspaceLayout& Empty();

  bool operator==(const WorkspaceLayout&) const = default;
};

}  // namespace vc::core
