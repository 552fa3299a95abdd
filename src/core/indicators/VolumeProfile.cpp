/*
 * Builds a volume profile from footprint candles and derives the value area, the high and low
 * volume zones, the single-print zones and the isolated peaks from it. Accumulate comes first: it
 * sums the candles into flat arrays where slot i stands for tick LowTicks + i, and the later steps
 * read only those arrays. Volume, Delta and Prints share that indexing and length, and untraded
 * ticks between the extremes stay as zero slots. BuildSessionProfile runs the whole chain.
 */
#include "core/indicators/VolumeProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/util/Errors.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// Accumulate applies this in both passes, so a level without volume neither widens the span nor
// counts as a print. The two passes must agree, or a slot could fall outside the arrays.
bool Traded(const PriceLevel& level) { return level.TotalVolume() > 0; }

// Sorts a copy, because the order of data.Volume encodes the ticks. The zero slots of untraded
// ticks stay in and pull the percentiles down.
std::vector<double> SortedVolumes(const ProfileData& data) {
  std::vector<double> sorted = data.Volume;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// Calls add(bottom, top) for each run of consecutive offsets for which `in` holds, ascending.
template <typename In, typename Add>
void ForEachRun(size_t count, In in, Add add) {
  // For flags 0 1 1 0 1 this calls add(1, 2) and then add(4, 4); both ends are inclusive.
  size_t index = 0;
  while (index < count) {
    if (!in(index)) {
      ++index;
      continue;
    }
    const size_t bottom = index;
    while (index + 1 < count && in(index + 1)) ++index;
    add(bottom, index);
    ++index;
  }
}

std::vector<VolumeZone> Zones(const ProfileData& data, std::span<const double> sorted,
                              const ProfileSettings& settings) {
  std::vector<VolumeZone> zones;
  if (data.Empty()) return zones;
  // Both thresholds are inclusive. When all slots hold the same volume the thresholds coincide:
  // the whole span becomes one HVN, and the LVN run is dropped because it touches the edges.
  const double high_threshold = VolumeProfile::Percentile(sorted, settings.HighVolumePercentile);
  const double low_threshold = VolumeProfile::Percentile(sorted, settings.LowVolumePercentile);
  const size_t count = data.Volume.size();
  auto add = [&](const char* kind, size_t bottom, size_t top) {
    // The first letter alone separates the kinds, so any new kind starting with L would get the
    // LVN rules.
    const bool lvn = kind[0] == 'L';
    if (lvn && (bottom == 0 || top == count - 1)) return;  // a profile edge is no node
    VolumeZone zone{.Kind = kind,
                    .BottomTicks = data.LowTicks + static_cast<int32_t>(bottom),
                    .TopTicks = data.LowTicks + static_cast<int32_t>(top)};
    if (auto peak = VolumeProfile::ExtremeDelta(data, zone.BottomTicks, zone.TopTicks,
                                                settings.MinimumDeltaPeak)) {
      zone.DeltaPeakTicks = peak->Ticks;
      zone.DeltaPeak = peak->Delta;
    }
    if (lvn) {
      // The + 1 takes in the top slot, and a single slot with one print is enough to set the flag.
      zone.IsSinglePrintLvn = std::any_of(data.Prints.begin() + static_cast<ptrdiff_t>(bottom),
                                          data.Prints.begin() + static_cast<ptrdiff_t>(top) + 1,
                                          [](int32_t prints) { return prints == 1; });
    }
    zones.push_back(std::move(zone));
  };
  // Every HVN zone precedes the LVN zones in the result, each group ascending by price.
  ForEachRun(
      count, [&](size_t i) { return data.Volume[i] >= high_threshold; },
      [&](size_t bottom, size_t top) { add("HVN", bottom, top); });
  ForEachRun(
      count, [&](size_t i) { return data.Volume[i] <= low_threshold; },
      [&](size_t bottom, size_t top) { add("LVN", bottom, top); });
  return zones;
}

std::vector<int32_t> IsolatedHvn(const ProfileData& data, std::span<const double> sorted) {
  std::vector<int32_t> ticks;
  const std::vector<double>& volume = data.Volume;
  // A peak needs a neighbour on both sides, which is also why the loop skips the first and last
  // slot.
  if (volume.size() < 3) return ticks;
  const double threshold = VolumeProfile::Percentile(sorted, VolumeProfile::IsolatedHvnPercentile);
  for (size_t i = 1; i + 1 < volume.size(); ++i) {
    const double v = volume[i];
    const double below = volume[i - 1];
    const double above = volume[i + 1];
    const double neighbour = std::max(below, above);
    // The strict comparisons rule out flat tops, so 5 9 9 5 has no peak. The ratio is taken
    // against the larger neighbour: in 10 40 20 the 40 must reach 20 times the minimum ratio. A
    // peak between two untraded ticks is left out, as it has nothing to be measured against.
    if (v > 0 && v >= threshold && neighbour > 0 && v > below && v > above &&
        v >= neighbour * VolumeProfile::IsolatedHvnMinimumRatio) {
      ticks.push_back(data.LowTicks + static_cast<int32_t>(i));
    }
  }
  return ticks;
}

}  // namespace

bool VolumeZone::operator==(const VolumeZone& other) const {
  return Kind == other.Kind && BottomTicks == other.BottomTicks && TopTicks == other.TopTicks &&
         DeltaPeakTicks == other.DeltaPeakTicks && SameDouble(DeltaPeak, other.DeltaPeak) &&
         IsSinglePrintLvn == other.IsSinglePrintLvn;
}

std::map<int32_t, double> ProfileData::VolumeByTick() const {
  std::map<int32_t, double> bars;
  for (size_t i = 0; i < Volume.size(); ++i) {
    // Slots ascend by tick, so the end is the right hint and each insertion takes amortised
    // constant time.
    if (Volume[i] > 0) bars.emplace_hint(bars.end(), LowTicks + static_cast<int32_t>(i), Volume[i]);
  }
  return bars;
}

ProfileData VolumeProfile::Accumulate(std::span<const FootprintCandle> candles,
                                      PrintFilter count_prints_of) {
  // First the traded span, so the totals go straight into flat slots.
  int32_t low = std::numeric_limits<int32_t>::max();
  // The limits start reversed, so if nothing traded low stays above high and an empty profile is
  // returned.
  int32_t high = std::numeric_limits<int32_t>::min();
  for (const FootprintCandle& candle : candles) {
    for (const LevelMap::Entry& entry : candle.Levels()) {
      if (!Traded(entry.Level)) continue;
      low = std::min(low, entry.Ticks);
      high = std::max(high, entry.Ticks);
    }
  }
  ProfileData data;
  if (low > high) return data;
  // Widened first, because the distance between two int32_t ticks may not fit in 32 bits.
  const int64_t span = static_cast<int64_t>(high) - low + 1;
  // Checked before the arrays are sized, so one stray price cannot cause a huge allocation.
  if (span > MaximumSpanTicks) {
    throw ArgumentOutOfRangeError("El perfil de volumen abarcaría " + std::to_string(span) +
                                  " ticks (de " + std::to_string(low) + " a " +
                                  std::to_string(high) + "): hay un precio erróneo");
  }
  data.LowTicks = low;
  data.Volume.assign(static_cast<size_t>(span), 0.0);
  data.Delta.assign(static_cast<size_t>(span), 0.0);
  data.Prints.assign(static_cast<size_t>(span), 0);
  for (const FootprintCandle& candle : candles) {
    // A candle outside the filter still adds its volume and delta; only its prints are left out.
    // Without a filter all candles count.
    const bool counted = !count_prints_of || count_prints_of->contains(candle.OpenTime);
    for (const LevelMap::Entry& entry : candle.Levels()) {
      if (!Traded(entry.Level)) continue;
      const auto slot = static_cast<size_t>(entry.Ticks - low);
      data.Volume[slot] += entry.Level.TotalVolume();
      data.Delta[slot] += entry.Level.Delta();
      // Adds one per candle level whatever its volume, so Prints tells how many counted candles
      // traded the tick.
      if (counted) data.Prints[slot] += 1;
    }
  }
  return data;
}

std::optional<ValueArea> VolumeProfile::BuildValueArea(const ProfileData& data,
                                                       const ProfileSettings& settings) {
  // The entries are the traded ticks only: an untraded gap is no step of its own.
  std::vector<int32_t> offsets;
  double total = 0;
  // poc, lo and hi are positions in offsets, not ticks; they become ticks only in the returned
  // value.
  size_t poc = 0;
  for (size_t i = 0; i < data.Volume.size(); ++i) {
    const double volume = data.Volume[i];
    if (!(volume > 0)) continue;
    if (offsets.empty() || volume > data.Volume[static_cast<size_t>(offsets[poc])]) {
      poc = offsets.size();  // strictly larger: on a tie the lower tick stays
    }
    offsets.push_back(static_cast<int32_t>(i));
    total += volume;
  }
  if (offsets.empty() || !(total > 0)) return std::nullopt;
  auto volume_at = [&](size_t entry) { return data.Volume[static_cast<size_t>(offsets[entry])]; };

  // Volumes 10 30 50 20 5 at 70 percent with step 1 give a target of 80.5. From 50 the area first
  // takes the 30 below (80), then the 20 above (100), and ends spanning 30 to 20.
  const double target = total * settings.ValueAreaPercent / 100.0;
  const size_t step = static_cast<size_t>(std::max(1, settings.ValueAreaStep));
  const size_t last = offsets.size() - 1;
  size_t lo = poc;
  size_t hi = poc;
  double accumulated = volume_at(poc);
  // Reaching the target exactly is not enough: the area grows once more while entries remain.
  while (accumulated <= target && (hi < last || lo > 0)) {
    const size_t up_to = std::min(last, hi + step);
    // Compared before subtracting, because lo is unsigned and would wrap below zero.
    const size_t down_to = lo > step ? lo - step : 0;
    double up = 0;
    for (size_t i = hi + 1; i <= up_to; ++i) up += volume_at(i);
    double down = 0;
    for (size_t i = lo; i > down_to; --i) down += volume_at(i - 1);
    if (up == 0 && down == 0) break;
    // A tie extends upward. The whole step is added even when part of it would have reached the
    // target.
    if (up >= down) {
      hi = up_to;
      accumulated += up;
    } else {
      lo = down_to;
      accumulated += down;
    }
  }
  return ValueArea{.ValTicks = data.LowTicks + offsets[lo],
                   .VahTicks = data.LowTicks + offsets[hi],
                   .PocTicks = data.LowTicks + offsets[poc]};
}

std::vector<VolumeZone> VolumeProfile::BuildVolumeZones(const ProfileData& data,
                                                        const ProfileSettings& settings) {
  return Zones(data, SortedVolumes(data), settings);
}

std::optional<VolumeProfile::DeltaPeak> VolumeProfile::ExtremeDelta(const ProfileData& data,
                                                                    int32_t bottom_ticks,
                                                                    int32_t top_ticks,
                                                                    double minimum) {
  std::optional<DeltaPeak> peak;
  double strongest = 0;
  // The 64-bit counter lets the loop end even when top_ticks is the largest int32_t.
  for (int64_t ticks = bottom_ticks; ticks <= top_ticks; ++ticks) {
    const int64_t slot = ticks - data.LowTicks;
    if (slot < 0 || slot >= static_cast<int64_t>(data.Delta.size())) continue;  // untraded: 0
    const double delta = data.Delta[static_cast<size_t>(slot)];
    // Starting from 0 with a strict comparison, all-zero deltas give no peak, and among equal
    // strengths the lowest tick stays: -8 followed by 8 yields -8.
    if (std::abs(delta) > strongest) {
      strongest = std::abs(delta);
      peak = DeltaPeak{delta, static_cast<int32_t>(ticks)};
    }
  }
  // A minimum of 0 or less turns the filter off; a peak exactly at the minimum is kept.
  if (peak && minimum > 0 && minimum > strongest) return std::nullopt;
  return peak;
}

// Depends on the filter given to Accumulate, since only counted candles leave prints. Prints of 1
// 1 2 1 give two zones, the first two ticks long.
std::vector<SinglePrintZone> VolumeProfile::BuildSinglePrintZones(const ProfileData& data) {
  std::vector<SinglePrintZone> zones;
  ForEachRun(
      data.Prints.size(), [&](size_t i) { return data.Prints[i] == 1; },
      [&](size_t bottom, size_t top) {
        zones.push_back(SinglePrintZone{data.LowTicks + static_cast<int32_t>(bottom),
                                        data.LowTicks + static_cast<int32_t>(top)});
      });
  return zones;
}

std::vector<int32_t> VolumeProfile::BuildIsolatedHvn(const ProfileData& data) {
  return IsolatedHvn(data, SortedVolumes(data));
}

double VolumeProfile::Percentile(std::span<const double> sorted_values, double percent) {
  if (sorted_values.empty()) return 0;
  if (percent < 1) return sorted_values.front();
  if (percent > 99) return sorted_values.back();
  // Interpolates between the two nearest ranks: for 10 20 30 40 at 50 percent the rank is 1.5,
  // which gives 25. On a whole rank below and above coincide and the value is returned as it is.
  const double rank = static_cast<double>(sorted_values.size() - 1) * percent / 100;
  const auto below = static_cast<size_t>(std::floor(rank));
  const auto above = static_cast<size_t>(std::ceil(rank));
  return sorted_values[below] +
         (sorted_values[above] - sorted_values[below]) * (rank - static_cast<double>(below));
}

std::optional<SessionProfile> VolumeProfile::BuildSessionProfile(
    std::span<const FootprintCandle> candles, const ProfileSettings& settings,
    PrintFilter count_prints_of) {
  // Candles without any traded level pass this check, but their empty profile has no value area
  // and ends in nullopt as well.
  if (candles.empty()) return std::nullopt;
  return BuildSessionProfile(Accumulate(candles, count_prints_of), settings);
}

std::optional<SessionProfile> VolumeProfile::BuildSessionProfile(const ProfileData& data,
                                                                 const ProfileSettings& settings) {
  const std::optional<ValueArea> area = BuildValueArea(data, settings);
  if (!area) return std::nullopt;
  // Sorted once here and shared by the zones and the isolated peaks, which both need percentiles.
  const std::vector<double> sorted = SortedVolumes(data);
  // The lists are held through shared pointers to const, so copies of the profile share them and
  // cannot alter them.
  return SessionProfile{
      .ValTicks = area->ValTicks,
      .VahTicks = area->VahTicks,
      .PocTicks = area->PocTicks,
      .HighTicks = data.HighTicks(),
      .LowTicks = data.LowTicks,
      .VolumeZones = std::make_shared<const std::vector<VolumeZone>>(Zones(data, sorted, settings)),
      .SinglePrints =
          std::make_shared<const std::vector<SinglePrintZone>>(BuildSinglePrintZones(data)),
      .IsolatedHvnTicks = std::make_shared<const std::vector<int32_t>>(IsolatedHvn(data, sorted)),
  };
}

}  // namespace vc::core
