#pragma once

#include <functional>
#include <string_view>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "core/settings/HotkeyStore.h"

class QKeyEvent;
class QWidget;

namespace vc::app {

class TradingPanel;

// Turns the key presses that no child of a chart window took into actions: first the fixed
// shortcuts (Z for the left panel, Ctrl+N for a new window, F11 for full screen), then the hot
// keys of the store, read at every press so a changed binding applies at once. Trading actions
// are started on the main trading panel and not awaited. UI thread.
class HotKeyDispatch {
 public:
  // What the keys reach in their window.
  struct Targets {
    std::function<bool()> HasLeftPanel;
    std::function<void()> ToggleLeftPanel;
    std::function<void()> RequestNewWindow;
    std::function<void()> ToggleFullScreen;
    std::function<TradingPanel*()> MainTradingPanel;  // none without a panel
    std::function<FootprintChartControl*()> MainChart;
  };

  HotKeyDispatch(const core::HotkeyStore& hotkeys, Targets targets);

  // The press as the window got it, with the widget that had the keyboard focus; true when it
  // ran something. A press typed in a text box never runs anything.
  bool OnKeyDown(const QKeyEvent& event, const QWidget* focus);
  bool HandleFixedShortcut(const QKeyEvent& event);
  // True when the action was carried out or started.
  bool RunHotkey(std::string_view action_id);

  // A line edit, a text edit or a spin box, or a part of one.
  static bool IsTextBox(const QWidget* widget);

 private:
  FootprintChartControl::KeyAction lookup_;
  Targets targets_;
};

}  // namespace vc::app
