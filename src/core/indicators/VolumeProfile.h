#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/indicators/ProfileSettings.h"
#include "core/marketdata/FootprintCandle.h"

namespace vc::core {

// A run of high- ("HVN") or low-volume ("LVN") ticks, inclusive.
struct VolumeZone {
  std::string Kind;
  int32_t BottomTicks = 0;
  int32_t TopTicks = 0;
  std::optional<int32_t> DeltaPeakTicks;
  double DeltaPeak = 0;
  bool IsSinglePrintLvn = false;

  bool operator==(const VolumeZone& other) const;
};

// A run of price rows traded by a single candle, inclusive.
struct SinglePrintZone {
  int32_t BottomTicks = 0;
  int32_t TopTicks = 0;

  int32_t TickCount() const { return TopTicks - BottomTicks + 1; }
  bool operator==(const SinglePrintZone&) const = default;
};

// Value area and extremes of a profile in whole ticks. The lists compare as objects.
struct SessionProfile {
  int32_t ValTicks = 0;
  int32_t VahTicks = 0;
  int32_t PocTicks = 0;
  int32_t HighTicks = 0;
  int32_t LowTicks = 0;
  std::shared_ptr<const std::vector<VolumeZone>> VolumeZones;
  std::shared_ptr<const std::vector<SinglePrintZone>> SinglePrints;
  std::shared_ptr<const std::vector<int32_t>> IsolatedHvnTicks;

  bool operator==(const SessionProfile&) const = default;
};

// Volume, delta and candle count per traded tick of a span of candles.
struct ProfileData {
  std::map<int32_t, double> Volume;
  std::map<int32_t, double> Delta;
  std::map<int32_t, int32_t> Prints;
};

// Volume profiles of spans of footprint candles; pure and stateless.
class VolumeProfile {
 public:
  static ProfileData Accumulate(std::span<const FootprintCandle> candles);
  // None when the candles traded no volume. The point of control is the tick of the largest
  // volume (the lowest such tick on a tie). The value area spans the whole traded range and no
  // zones, single prints or isolated high-volume ticks are found yet.
  static std::optional<SessionProfile> BuildSessionProfile(std::span<const FootprintCandle> candles,
                                                           const ProfileSettings& settings);
};

}  // namespace vc::core
