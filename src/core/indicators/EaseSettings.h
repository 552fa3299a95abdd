#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "ease" indicator; a new value holds the defaults.
struct EaseSettings {
  // previous candles over which the median ease is taken
  int32_t MedianBars = 50;
  // ease counts as confirmed from this percent of the median
  int32_t ConfirmPercent = 150;
  // the opposite side's ease must stay below this percent of the median
  int32_t OpposingMaxPercent = 100;
  // ease, in percent of the median, drawn at the full height of the bar
  int32_t FullScalePercent = 300;

  static const FieldTable<EaseSettings>& Table();
  bool operator==(const EaseSettings& other) const;
};

std::string ToString(const EaseSettings& settings);

}  // namespace vc::core
