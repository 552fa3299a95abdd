#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "range_detector" indicator; a new value holds the defaults.
struct RangeDetectorSettings {
  // The values of DetectionMode.
  static constexpr std::string_view CandlesMode = "candles";
  static constexpr std::string_view AdxMode = "adx";
  static constexpr std::string_view VisualRangeMode = "visual";
  // The values of Invalidation.
  static constexpr std::string_view CloseBreak = "close";
  static constexpr std::string_view WickBreak = "wick";

  // how consolidations are found: "candles", "adx" or "visual"
  std::optional<std::string> DetectionMode = "candles";
  // number of most recent zones drawn
  int32_t ShowLastZones = 3;
  // what ends a zone: "close" (a close beyond it) or "wick" (a wick beyond it); any other text acts
  // as "close"
  std::optional<std::string> Invalidation = "close";
  // merge overlapping zones
  bool MergeOverlap = true;
  // fewest compressed candles of a zone (mode "candles")
  int32_t MinCompressedCandles = 4;
  // fewest candles with the ADX under the threshold (mode "adx")
  int32_t MinLowAdxCandles = 2;
  // ADX period, bars
  int32_t AdxLength = 10;
  // ADX smoothing, bars
  int32_t AdxSmoothing = 10;
  // ADX level under which a candle counts as low
  int32_t AdxThreshold = 15;
  // fewest candles inside a range (mode "visual")
  int32_t MinCandlesInRange = 20;
  // fewest touches in favour of the prior impulse
  int32_t MinFavourableTouches = 3;
  // touch tolerance, percent of the zone height
  double TouchTolerancePercent = 10;
  // bars over which the prior impulse is measured
  int32_t ImpulseLookback = 10;
  // show the split of the zone's volume into buys and sells
  bool ShowDelta = true;
  // show that split as percentages
  bool ShowDeltaPercent = true;
  // colour of the buys
  std::optional<std::string> BullColor = "#7f26a69a";
  // colour of the sells
  std::optional<std::string> BearColor = "#7fef5350";
  // colour of the zone
  std::optional<std::string> ZoneColor = "#66808080";
  // draw deviation bands around the zone
  bool ShowBands = false;
  // draw band 1
  bool ShowBand1 = true;
  // distance of band 1, multiple of the zone height
  double Band1Distance = 1;
  // draw band 2
  bool ShowBand2 = false;
  // distance of band 2, multiple of the zone height
  double Band2Distance = 2.5;

  static const FieldTable<RangeDetectorSettings>& Table();
  bool operator==(const RangeDetectorSettings& other) const;
};

std::string ToString(const RangeDetectorSettings& settings);

}  // namespace vc::core
