#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// How a volume profile is built: its value area and volume zones. No indicator of the catalog takes
// it; the profile computations are given it by code. A new value holds the defaults.
struct ProfileSettings {
  // share of the profile's volume that the value area holds, percent
  int32_t ValueAreaPercent = 70;
  // number of price levels compared on each side, and added on the heavier side, at each step of
  // the value area's growth; values below 1 act as 1
  int32_t ValueAreaStep = 1;
  // levels whose volume is at or above this percentile of the profile's level volumes form the
  // high-volume zones ("HVN")
  int32_t HighVolumePercentile = 99;
  // levels whose volume is at or below this percentile of the profile's level volumes form the low-
  // volume zones ("LVN")
  int32_t LowVolumePercentile = 1;
  // smallest absolute delta for a zone to report its delta peak; 0 or less reports every peak
  double MinimumDeltaPeak = 0;

  static const FieldTable<ProfileSettings>& Table();
  bool operator==(const ProfileSettings& other) const;
};

std::string ToString(const ProfileSettings& settings);

}  // namespace vc::core
