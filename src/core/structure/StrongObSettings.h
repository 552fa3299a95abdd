#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "strong_ob" indicator, also the order-block settings of the Strong OB strategy
// presets and of the replay; a new value holds the defaults.
struct StrongObSettings {
  // largest share of each displacement candle's range taken by its two wicks, percent
  double MaxWickPercent = 25;
  // largest pullback of the second displacement candle, percent of the first candle's body
  double MaxPullbackPercent = 30;
  // smallest body of each displacement candle, multiple of the ATR
  double MinBodyAtr = 0.5;
  // smallest order-block height, ticks
  int32_t MinObSizeTicks = 3;
  // fill of bullish blocks
  std::optional<std::string> BullishColor = "#5532cd32";
  // fill of bearish blocks
  std::optional<std::string> BearishColor = "#55fa5050";
  // border colour of the blocks
  std::optional<std::string> BorderColor = "#ffffd700";
  // add one "STRONG OB" label per block
  bool ShowLabel = true;

  static const FieldTable<StrongObSettings>& Table();
  bool operator==(const StrongObSettings& other) const;
};

std::string ToString(const StrongObSettings& settings);

}  // namespace vc::core
