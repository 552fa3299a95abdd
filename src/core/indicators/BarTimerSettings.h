#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "bar_timer" indicator: the box on the chart with the time the forming candle has
// left, drawn by the chart renderer. A new value holds the defaults.
struct BarTimerSettings {
  // the timer shows the warning colours while the seconds left to the candle's close are at most
  // this value; 0 or less switches the warning off
  int32_t WarningSeconds = 10;
  // draw a progress bar of the forming candle in the timer box
  bool ShowProgress = true;
  // colour of the countdown text
  std::optional<std::string> TextColor = "#ffe6edf3";
  // colour of the text, of the box's border and of the progress bar during the warning
  std::optional<std::string> WarningColor = "#fff0883e";
  // fill colour of the timer box
  std::optional<std::string> BackgroundColor = "#e6161b22";
  // colour of the progress bar outside the warning
  std::optional<std::string> ProgressColor = "#ff2f81f7";
  // when above 0, the distance of the timer box from the bottom edge of the chart area, pixels; 0
  // leaves the box at its standard place
  float BottomInset = 0;

  static const FieldTable<BarTimerSettings>& Table();
  // A NaN inset equals a NaN inset, so a damaged file does not redraw every frame.
  bool operator==(const BarTimerSettings& other) const;
};

std::string ToString(const BarTimerSettings& settings);

}  // namespace vc::core
