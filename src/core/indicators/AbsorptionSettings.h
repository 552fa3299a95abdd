#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "absorption" indicator; a new value holds the defaults.
struct AbsorptionSettings {
  // minimum share of the candle's volume traded in the wick on the closing side (above the close of
  // an up candle, below the close of a down candle), percent, rounded to the nearest whole percent
  int32_t WickPercent = 60;
  // minimum length of that wick, percent of the candle's range
  int32_t MinWickSizePercent = 50;
  // also detect effort/result absorptions (delta against the close), marked "ABS ▲" or "ABS ▼"
  bool DetectEffortResult = true;
  // minimum absolute delta, percent of the candle's volume
  int32_t EffortThresholdPercent = 25;
  // minimum distance of the close from the middle of the range, percent of half the range
  int32_t ResultThresholdPercent = 25;
  // minimum absolute delta, percent of the mean absolute delta of the previous EffortAverageBars
  // candles; 0 or less switches this test off
  int32_t MinEffortVsAveragePercent = 100;
  // candles in that mean
  int32_t EffortAverageBars = 50;
  // show the wick's volume share as a percent label
  bool ShowWickLabels = true;
  // show the "ABS ▲" / "ABS ▼" badge of effort/result absorptions
  bool ShowEffortLabels = true;
  // font size of the labels
  int32_t LabelFontSize = 10;
  // extra vertical offset of the labels from the candle, px
  int32_t LabelOffsetPx = 0;

  static const FieldTable<AbsorptionSettings>& Table();
  bool operator==(const AbsorptionSettings& other) const;
};

std::string ToString(const AbsorptionSettings& settings);

}  // namespace vc::core
