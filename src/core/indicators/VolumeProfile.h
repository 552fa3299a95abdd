#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/indicators/ProfileSettings.h"
#include "core/marketdata/FootprintCandle.h"

namespace vc::core {

// A run of high- ("HVN") or low-volume ("LVN") ticks, inclusive.
struct VolumeZone {
  std::string Kind;
  int32_t BottomTicks = 0;
  int32_t TopTicks = 0;
  std::optional<int32_t> DeltaPeakTicks;  // the tick of the strongest delta
  double DeltaPeak = 0;                   // that delta, signed; 0 without a peak
  bool IsSinglePrintLvn = false;          // an LVN holding a tick that one candle alone traded

  bool operator==(const VolumeZone& other) const;
};

// A run of price rows traded by a single candle, inclusive.
struct SinglePrintZone {
  int32_t BottomTicks = 0;
  int32_t TopTicks = 0;

  int32_t TickCount() const { return TopTicks - BottomTicks + 1; }
  bool operator==(const SinglePrintZone&) const = default;
};

// The profile of a span of candles in whole ticks. The lists compare as objects.
struct SessionProfile {
  int32_t ValTicks = 0;
  int32_t VahTicks = 0;
  int32_t PocTicks = 0;
  int32_t HighTicks = 0;
  int32_t LowTicks = 0;
  // HVN zones ascending, then LVN zones ascending.
  std::shared_ptr<const std::vector<VolumeZone>> VolumeZones;
  std::shared_ptr<const std::vector<SinglePrintZone>> SinglePrints;  // ascending
  std::shared_ptr<const std::vector<int32_t>> IsolatedHvnTicks;      // ascending

  bool operator==(const SessionProfile&) const = default;
};

// Volume, delta and counted candles per tick of a span of candles, held flat from the lowest to
// the highest traded tick: every tick between them has its slot, 0 where nothing traded. A tick
// traded when its volume is above 0.
struct ProfileData {
  int32_t LowTicks = 0;
  std::vector<double> Volume;   // sell + buy
  std::vector<double> Delta;    // buy - sell
  std::vector<int32_t> Prints;  // counted candles that traded the tick

  bool Empty() const { return Volume.empty(); }
  int32_t HighTicks() const { return LowTicks + static_cast<int32_t>(Volume.size()) - 1; }
  // The traded ticks with their volume, as histograms hold them.
  std::map<int32_t, double> VolumeByTick() const;
};

struct ValueArea {
  int32_t ValTicks = 0;
  int32_t VahTicks = 0;
  int32_t PocTicks = 0;
  bool operator==(const ValueArea&) const = default;
};

// Volume profiles of spans of footprint candles; pure and stateless.
class VolumeProfile {
 public:
  static constexpr double IsolatedHvnPercentile = 75;
  static constexpr double IsolatedHvnMinimumRatio = 2;
  // Only a bad print spreads a profile wider: it is refused instead of filling that many ticks.
  static constexpr int64_t MaximumSpanTicks = 1'000'000;

  // The candle open times whose candles count for Prints; null counts every candle.
  using PrintFilter = const std::unordered_set<double>*;

  // Levels whose total is not above 0 are skipped. Throws ArgumentOutOfRangeError when the traded
  // ticks span more than MaximumSpanTicks.
  static ProfileData Accumulate(std::span<const FootprintCandle> candles,
                                PrintFilter count_prints_of = nullptr);
  // None when nothing traded. Throws as Accumulate.
  static std::optional<SessionProfile> BuildSessionProfile(std::span<const FootprintCandle> candles,
                                                           const ProfileSettings& settings,
                                                           PrintFilter count_prints_of = nullptr);
  // The same from accumulated data.
  static std::optional<SessionProfile> BuildSessionProfile(const ProfileData& data,
                                                           const ProfileSettings& settings);

  // Grows from the point of control (the lowest tick of the largest volume) over the traded ticks
  // only, `ValueAreaStep` of them per side and step, towards the heavier side (upwards on a tie),
  // until the area holds more than `ValueAreaPercent` of the volume. None when nothing traded.
  static std::optional<ValueArea> BuildValueArea(const ProfileData& data,
                                                 const ProfileSettings& settings);
  // HVN then LVN runs of the profile; an LVN touching the profile's edge is dropped.
  static std::vector<VolumeZone> BuildVolumeZones(const ProfileData& data,
                                                  const ProfileSettings& settings);
  struct DeltaPeak {
    double Delta = 0;
    int32_t Ticks = 0;
    bool operator==(const DeltaPeak&) const = default;
  };
  // The first tick of bottom..top with the largest absolute delta; none when every delta is 0 or
  // a positive minimum exceeds it.
  static std::optional<DeltaPeak> ExtremeDelta(const ProfileData& data, int32_t bottom_ticks,
                                               int32_t top_ticks, double minimum);
  static std::vector<SinglePrintZone> BuildSinglePrintZones(const ProfileData& data);
  // Interior ticks standing at least twice as high as their higher neighbour and at the 75th
  // percentile or above.
  static std::vector<int32_t> BuildIsolatedHvn(const ProfileData& data);
  // Linear interpolation between the ranks of an ascending list; 0 for an empty one.
  static double Percentile(std::span<const double> sorted_values, double percent);
};

}  // namespace vc::core
