#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "delta_divergence" indicator; a new value holds the defaults.
struct DeltaDivergenceSettings {
  // candles left of a pivot
  int32_t LeftBars = 5;
  // candles right of a pivot (its confirmation delay)
  int32_t RightBars = 5;
  // minimum distance between the two pivots of a divergence, candles
  int32_t MinBarsBetween = 5;
  // maximum distance between the two pivots of a divergence, candles
  int32_t MaxBarsBetween = 100;
  // time zone of the session day; the cumulative delta restarts every day
  std::optional<std::string> Timezone = "Europe/Madrid";
  // regular bullish divergences (price makes a lower low, delta a higher low)
  bool DetectBullish = true;
  // regular bearish divergences (price makes a higher high, delta a lower high)
  bool DetectBearish = true;
  // also hidden (continuation) divergences
  bool DetectHidden = false;
  // colour of bullish divergences
  std::optional<std::string> BullishColor = "#ff3fb950";
  // colour of bearish divergences
  std::optional<std::string> BearishColor = "#fff85149";
  // width of the divergence line, px
  int32_t LineWidth = 2;
  // show the "DLT" label
  bool ShowLabel = true;

  static const FieldTable<DeltaDivergenceSettings>& Table();
  bool operator==(const DeltaDivergenceSettings& other) const;
};

std::string ToString(const DeltaDivergenceSettings& settings);

}  // namespace vc::core
