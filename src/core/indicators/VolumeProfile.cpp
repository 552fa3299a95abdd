#include "core/indicators/VolumeProfile.h"

#include "core/util/Rounding.h"

namespace vc::core {

bool VolumeZone::operator==(const VolumeZone& other) const {
  return Kind == other.Kind && BottomTicks == other.BottomTicks && TopTicks == other.TopTicks &&
         DeltaPeakTicks == other.DeltaPeakTicks && SameDouble(DeltaPeak, other.DeltaPeak) &&
         IsSinglePrintLvn == other.IsSinglePrintLvn;
}

ProfileData VolumeProfile::Accumulate(std::span<const FootprintCandle> candles) {
  ProfileData data;
  for (const FootprintCandle& candle : candles) {
    for (const LevelMap::Entry& entry : candle.Levels()) {
      data.Volume[entry.Ticks] += entry.Level.TotalVolume();
      data.Delta[entry.Ticks] += entry.Level.Delta();
      data.Prints[entry.Ticks] += 1;
    }
  }
  return data;
}

std::optional<SessionProfile> VolumeProfile::BuildSessionProfile(
    std::span<const FootprintCandle> candles, const ProfileSettings&) {
  const ProfileData data = Accumulate(candles);
  std::optional<SessionProfile> profile;
  double peak = 0;
  for (const auto& [ticks, volume] : data.Volume) {
    if (!(volume > 0)) continue;
    if (!profile) {
      profile.emplace();
      profile->LowTicks = ticks;
    }
    profile->HighTicks = ticks;
    if (volume > peak) {
      peak = volume;
      profile->PocTicks = ticks;
    }
  }
  if (!profile) return std::nullopt;
  profile->ValTicks = profile->LowTicks;
  profile->VahTicks = profile->HighTicks;
  profile->VolumeZones = std::make_shared<const std::vector<VolumeZone>>();
  profile->SinglePrints = std::make_shared<const std::vector<SinglePrintZone>>();
  profile->IsolatedHvnTicks = std::make_shared<const std::vector<int32_t>>();
  return profile;
}

}  // namespace vc::core
