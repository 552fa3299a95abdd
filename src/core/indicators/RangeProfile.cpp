#include "core/indicators/RangeProfile.h"

#include <algorithm>
#include <limits>

#include "core/util/Rounding.h"

namespace vc::core {

bool ProfileRange::operator==(const ProfileRange& other) const {
  return SameDouble(StartTime, other.StartTime) && SameDouble(EndTime, other.EndTime) &&
         Live == other.Live;
}

double RangeProfileResult::PeakVolume() const {
  double peak = 0;
  if (Volume) {
    for (const auto& [ticks, volume] : *Volume) peak = std::max(peak, volume);
  }
  return peak;
}

bool RangeProfileResult::operator==(const RangeProfileResult& other) const {
  return Profile == other.Profile && Volume == other.Volume && SinglePrints == other.SinglePrints &&
         Vwap == other.Vwap && CandleCount == other.CandleCount &&
         SameDouble(FirstCandleTime, other.FirstCandleTime) &&
         SameDouble(LastCandleTime, other.LastCandleTime);
}

const ProfileSettings& RangeProfile::DefaultSettings() {
  static const ProfileSettings settings{.ValueAreaPercent = 70,
                                        .ValueAreaStep = 1,
                                        .HighVolumePercentile = 99,
                                        .LowVolumePercentile = 10,
                                        .MinimumDeltaPeak = 0};
  return settings;
}

std::span<const FootprintCandle> RangeProfile::CandlesInRange(
    std::span<const FootprintCandle> candles, const ProfileRange& range, double bar_seconds) {
  const double end = range.Live ? std::numeric_limits<double>::infinity() : range.EndTime;
  auto first = std::partition_point(candles.begin(), candles.end(), [&](const FootprintCandle& c) {
    return !(c.OpenTime + bar_seconds > range.StartTime);
  });
  auto last = std::partition_point(first, candles.end(),
                                   [&](const FootprintCandle& c) { return c.OpenTime < end; });
  return std::span<const FootprintCandle>(first, last);
}

std::optional<RangeProfileResult> RangeProfile::Compute(std::span<const FootprintCandle> candles,
                                                        const ProfileRange& range,
                                                        double bar_seconds,
                                                        const ProfileSettings* settings) {
  const std::span<const FootprintCandle> in_range = CandlesInRange(candles, range, bar_seconds);
  std::optional<SessionProfile> profile =
      VolumeProfile::BuildSessionProfile(in_range, settings ? *settings : DefaultSettings());
  if (!profile) return std::nullopt;
  RangeProfileResult result;
  result.Volume =
      std::make_shared<const std::map<int32_t, double>>(VolumeProfile::Accumulate(in_range).Volume);
  result.SinglePrints = std::make_shared<const std::vector<MarkedSinglePrint>>(
      in_range.size() < MinimumCandlesForSinglePrints ? std::vector<MarkedSinglePrint>{}
                                                      : MarkSinglePrints(*profile));
  result.Vwap =
      std::make_shared<const std::vector<std::pair<double, double>>>(AnchoredVwap(in_range));
  result.Profile = std::move(*profile);
  result.CandleCount = static_cast<int32_t>(in_range.size());
  result.FirstCandleTime = in_range.front().OpenTime;
  result.LastCandleTime = in_range.back().OpenTime;
  return result;
}

std::vector<std::pair<double, double>> RangeProfile::AnchoredVwap(
    std::span<const FootprintCandle> candles) {
  std::vector<std::pair<double, double>> points;
  double price_volume_sum = 0;
  double volume_sum = 0;
  for (const FootprintCandle& candle : candles) {
    double volume = 0;
    double price_volume = 0;
    for (const LevelMap::Entry& entry : candle.Levels()) {
      volume += entry.Level.TotalVolume();
      price_volume += entry.Ticks * candle.TickSize * entry.Level.TotalVolume();
    }
    if (!(volume > 0)) {
      volume = candle.ShownVolume();
      if (!(volume > 0)) continue;
      price_volume = (candle.High + candle.Low + candle.Close) / 3 * volume;
    }
    price_volume_sum += price_volume;
    volume_sum += volume;
    points.emplace_back(candle.OpenTime, price_volume_sum / volume_sum);
  }
  return points;
}

std::vector<MarkedSinglePrint> RangeProfile::MarkSinglePrints(const SessionProfile& profile) {
  std::vector<MarkedSinglePrint> marked;
  if (!profile.SinglePrints) return marked;
  for (const SinglePrintZone& zone : *profile.SinglePrints) {
    if (!(profile.LowTicks < zone.BottomTicks && zone.TopTicks < profile.HighTicks)) continue;
    bool on_lvn = false;
    if (profile.VolumeZones) {
      for (const VolumeZone& lvn : *profile.VolumeZones) {
        if (lvn.Kind == "LVN" && zone.TopTicks >= lvn.BottomTicks &&
            lvn.TopTicks >= zone.BottomTicks) {
          on_lvn = true;
          break;
        }
      }
    }
    marked.push_back(MarkedSinglePrint{zone, on_lvn});
  }
  return marked;
}

}  // namespace vc::core
