/*
 * Computes the volume profile of a time span marked on a chart and keeps the marked spans in a
 * JSON file. Compute selects the overlapping candles, accumulates their volume, builds the session
 * profile from it and then adds the marked single prints and the anchored VWAP. On the file side,
 * Load and LoadToRewrite pass the parsed root to RangesOf, which checks each item with ParseRange,
 * and Save writes the same array form back. The functions hold no state between calls apart from
 * the constant default settings.
 */
#include "core/indicators/RangeProfile.h"

#include <algorithm>
#include <limits>

#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/JsonFileRewrite.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// Damage is contained at the smallest level: a root that is not an object gives no symbols, a
// value that is not an array gives its symbol an empty list, and a bad item is dropped without
// losing its neighbours.
ProfileRangesBySymbol RangesOf(const Json& root) {
  ProfileRangesBySymbol ranges;
  if (!root.is_object()) return ranges;
  for (auto member = root.begin(); member != root.end(); ++member) {
    std::vector<ProfileRange> list;
    if (member.value().is_array()) {
      for (const Json& item : member.value()) {
        if (std::optional<ProfileRange> range = RangeProfile::ParseRange(item)) {
          list.push_back(*range);
        }
      }
    }
    ranges.Set(member.key(), std::move(list));
  }
  return ranges;
}

}  // namespace

const std::vector<ProfileRange>* ProfileRangesBySymbol::Find(std::string_view symbol) const {
  for (const auto& [name, ranges] : Entries) {
    if (name == symbol) return &ranges;
  }
  return nullptr;
}

void ProfileRangesBySymbol::Set(std::string_view symbol, std::vector<ProfileRange> ranges) {
  for (auto& [name, list] : Entries) {
    if (name == symbol) {
      list = std::move(ranges);
      return;
    }
  }
  Entries.emplace_back(std::string(symbol), std::move(ranges));
}

bool ProfileRange::operator==(const ProfileRange& other) const {
  return SameDouble(StartTime, other.StartTime) && SameDouble(EndTime, other.EndTime) &&
         Live == other.Live;
}

// The search starts from 0, which is also the answer for an absent or empty volume map.
double RangeProfileResult::PeakVolume() const {
  double peak = 0;
  if (Volume) {
    for (const auto& [ticks, volume] : *Volume) peak = std::max(peak, volume);
  }
  return peak;
}

// Volume, SinglePrints and Vwap are compared by pointer, not by content. Copies of one result are
// equal, while two separate Compute calls over the same candles give unequal results.
bool RangeProfileResult::operator==(const RangeProfileResult& other) const {
  return Profile == other.Profile && Volume == other.Volume && SinglePrints == other.SinglePrints &&
         Vwap == other.Vwap && CandleCount == other.CandleCount &&
         SameDouble(FirstCandleTime, other.FirstCandleTime) &&
         SameDouble(LastCandleTime, other.LastCandleTime);
}

// Used when Compute gets no settings. It is not the same as a new ProfileSettings: the low-volume
// percentile is 10 here and 1 there.
const ProfileSettings& RangeProfile::DefaultSettings() {
  static const ProfileSettings settings{.ValueAreaPercent = 70,
                                        .ValueAreaStep = 1,
                                        .HighVolumePercentile = 99,
                                        .LowVolumePercentile = 10,
                                        .MinimumDeltaPeak = 0};
  return settings;
}

std::optional<int32_t> RangeProfile::ClickedCandleIndex(int32_t raw_index, int32_t candle_count) {
  if (candle_count <= 0 || raw_index < 0) return std::nullopt;
  // A click right of the last candle means the last candle: raw index 12 with 10 candles gives 9.
  return std::min(raw_index, candle_count - 1);
}

// Clicks on candles opening at 600 and 300 with 60-second bars give the range 300 to 660.
ProfileRange RangeProfile::RangeBetween(double first_candle_time, double second_candle_time,
                                        double bar_seconds, bool live) {
  return ProfileRange{std::min(first_candle_time, second_candle_time),
                      std::max(first_candle_time, second_candle_time) + bar_seconds, live};
}

// Two binary searches, so the candles must be ascending by open time. With 60-second bars and a
// start of 300, the candle opening at 240 ends exactly at 300 and stays out. The end is exclusive
// as well: a candle opening at 660 is not part of a range that ends at 660.
std::span<const FootprintCandle> RangeProfile::CandlesInRange(
    std::span<const FootprintCandle> candles, const ProfileRange& range, double bar_seconds) {
  const double end = range.Live ? std::numeric_limits<double>::infinity() : range.EndTime;
  auto first = std::partition_point(candles.begin(), candles.end(), [&](const FootprintCandle& c) {
    return !(c.OpenTime + bar_seconds > range.StartTime);
  });
  // Searching from first onward keeps last from falling before it, so a range that matches nothing
  // gives an empty span.
  auto last = std::partition_point(first, candles.end(),
                                   [&](const FootprintCandle& c) { return c.OpenTime < end; });
  return std::span<const FootprintCandle>(first, last);
}

std::optional<RangeProfileResult> RangeProfile::Compute(std::span<const FootprintCandle> candles,
                                                        const ProfileRange& range,
                                                        double bar_seconds,
                                                        const ProfileSettings* settings) {
  const std::span<const FootprintCandle> in_range = CandlesInRange(candles, range, bar_seconds);
  if (in_range.empty()) return std::nullopt;
  const ProfileData data = VolumeProfile::Accumulate(in_range);
  std::optional<SessionProfile> profile =
      VolumeProfile::BuildSessionProfile(data, settings ? *settings : DefaultSettings());
  if (!profile) return std::nullopt;
  RangeProfileResult result;
  result.Volume = std::make_shared<const std::map<int32_t, double>>(data.VolumeByTick());
  // A range with too few candles gets an empty list, not a null pointer.
  result.SinglePrints = std::make_shared<const std::vector<MarkedSinglePrint>>(
      in_range.size() < MinimumCandlesForSinglePrints ? std::vector<MarkedSinglePrint>{}
                                                      : MarkSinglePrints(*profile));
  result.Vwap =
      std::make_shared<const std::vector<std::pair<double, double>>>(AnchoredVwap(in_range));
  // Moved only here, because MarkSinglePrints above still reads the profile.
  result.Profile = std::move(*profile);
  result.CandleCount = static_cast<int32_t>(in_range.size());
  result.FirstCandleTime = in_range.front().OpenTime;
  result.LastCandleTime = in_range.back().OpenTime;
  return result;
}

// Keeps running sums of price times volume and of volume. Ten units at 100 followed by thirty at
// 104 give the points 100 and then 4120 / 40 = 103.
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
    // Without volume on its levels, a candle counts with its shown volume at the mean of high, low
    // and close. If that volume is not positive either, the candle adds no point, so the list can
    // be shorter than the candles and volume_sum is above 0 at the division.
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
    // A zone that reaches the profile's low or high is left out: in a profile from 100 to 120,
    // zone 100 to 103 is dropped and 101 to 103 kept.
    if (!(profile.LowTicks < zone.BottomTicks && zone.TopTicks < profile.HighTicks)) continue;
    bool on_lvn = false;
    if (profile.VolumeZones) {
      for (const VolumeZone& lvn : *profile.VolumeZones) {
        // Both bounds are inclusive, so sharing one tick is enough: zone 105 to 108 overlaps an
        // LVN from 108 to 110.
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

ProfileRangesBySymbol RangeProfile::Load(const std::string& path) {
  try {
    return RangesOf(ReadJsonObjectToRewrite(path));
  } catch (const std::exception&) {
    AppLog::Warning("No se pudieron leer los perfiles de volumen de " + path,
                    std::current_exception());
    return {};
  }
}

// Lets the read error through on purpose. Starting a save from the empty result that Load gives
// after a failure would overwrite ranges that are still in the file.
ProfileRangesBySymbol RangeProfile::LoadToRewrite(const std::string& path) {
  return RangesOf(ReadJsonObjectToRewrite(path));
}

std::optional<ProfileRange> RangeProfile::ParseRange(const Json& item) {
  if (!item.is_array() || item.size() < 2) return std::nullopt;
  const std::optional<double> start = TryDouble(item[0]);
  const std::optional<double> end = TryDouble(item[1]);
  // Written as a negated comparison so that NaN is refused along with equal or reversed times.
  if (!start || !end || !(*start < *end)) return std::nullopt;
  // A third element that is missing or not a boolean reads as false, and further elements are
  // ignored.
  const bool live = item.size() > 2 && item[2].is_boolean() && item[2].get<bool>();
  return ProfileRange{*start, *end, live};
}

void RangeProfile::Save(const std::string& path, const ProfileRangesBySymbol& ranges_by_symbol) {
  Json root = Json::object();
  for (const auto& [symbol, ranges] : ranges_by_symbol.Entries) {
    // A symbol with an empty list is not written, so after a reload Find returns null for it.
    if (ranges.empty()) continue;
    Json list = Json::array();
    for (const ProfileRange& range : ranges) {
      // The end time is stored for live ranges too, since ParseRange refuses an item without start
      // < end.
      list.push_back(Json::array({range.StartTime, range.EndTime, range.Live}));
    }
    root[symbol] = std::move(list);
  }
  // The folder has to exist first, because the temporary file is created beside the target.
  CreateParentFolders(path);
  WriteFileAtomically(path, WriteJson(root), TempSiblingReplacingExtension(path));
}

}  // namespace vc::core
