#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

// Settings of the "bar_timer" indicator: the box on the chart with the time the forming candle
// has left. A new value holds the defaults.
struct BarTimerSettings {
  int32_t WarningSeconds = 10;  // the warning colour from this many seconds before the close
  bool ShowProgress = true;
  std::string TextColor = "#ffe6edf3";
  std::string WarningColor = "#fff0883e";
  std::string BackgroundColor = "#e6161b22";
  std::string ProgressColor = "#ff2f81f7";
  float BottomInset = 0;  // above 0: the box sits this many pixels above the bottom

  // A NaN inset equals a NaN inset, so a damaged file does not redraw every frame.
  bool operator==(const BarTimerSettings& other) const;
};

}  // namespace vc::core
