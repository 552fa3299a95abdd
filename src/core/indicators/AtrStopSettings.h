#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "atr_stop" indicator; a new value holds the defaults.
struct AtrStopSettings {
  // bars of the average true range; values below 1 act as 1
  int32_t Period = 14;
  // distance of the stop from the close, in average true ranges
  double Multiplier = 3;
  // colour of the stop line while it trails below the price
  std::optional<std::string> LongColor = "#ff2ea67a";
  // colour of the stop line while it trails above the price
  std::optional<std::string> ShortColor = "#ffe5534b";
  // width of the line, pixels
  int32_t LineWidth = 2;

  static const FieldTable<AtrStopSettings>& Table();
  bool operator==(const AtrStopSettings& other) const;
};

std::string ToString(const AtrStopSettings& settings);

}  // namespace vc::core
