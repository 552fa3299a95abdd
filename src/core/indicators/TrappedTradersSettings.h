#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "trapped_traders" indicator; a new value holds the defaults.
struct TrappedTradersSettings {
  // minimum share of the wick's volume traded in the candle's direction (buys in the upper wick of
  // an up candle, sells in the lower wick of a down candle), percent, rounded to the nearest whole
  // percent
  int32_t WickDeltaPercent = 80;
  // minimum length of that wick, percent of the candle's range
  int32_t MinWickSizePercent = 25;
  // minimum number of traded price levels in the wick
  int32_t MinWickLevels = 3;
  // minimum volume of the wick, percent of the candle's volume
  int32_t MinWickVolumePercent = 10;
  // colour of the arrow
  std::optional<std::string> ArrowColor = "#fff0b429";
  // size of the arrow
  int32_t ArrowSize = 5;
  // show the label with the percentage
  bool ShowLabels = true;
  // extra vertical offset of the labels from the candle, px
  int32_t LabelOffsetPx = 0;

  static const FieldTable<TrappedTradersSettings>& Table();
  bool operator==(const TrappedTradersSettings& other) const;
};

std::string ToString(const TrappedTradersSettings& settings);

}  // namespace vc::core
