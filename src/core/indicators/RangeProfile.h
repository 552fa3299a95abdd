#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/indicators/VolumeProfile.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/util/Json.h"

namespace vc::core {

// One user-marked volume-profile span of a chart.
struct ProfileRange {
  double StartTime = 0;  // open time of the first candle
  double EndTime = 0;    // the last candle's open time plus one bar length
  bool Live = false;     // follows the newest candles: EndTime is ignored when selecting

  bool operator==(const ProfileRange& other) const;
};

struct MarkedSinglePrint {
  SinglePrintZone Zone;
  bool OnLowVolumeNode = false;

  bool operator==(const MarkedSinglePrint&) const = default;
};

// The volume profile of one marked range. The map and the lists compare as objects.
struct RangeProfileResult {
  SessionProfile Profile;
  std::shared_ptr<const std::map<int32_t, double>> Volume;  // per traded tick
  std::shared_ptr<const std::vector<MarkedSinglePrint>> SinglePrints;
  std::shared_ptr<const std::vector<std::pair<double, double>>> Vwap;  // (time, price)
  int32_t CandleCount = 0;
  double FirstCandleTime = 0;
  double LastCandleTime = 0;

  double PeakVolume() const;
  bool operator==(const RangeProfileResult& other) const;
};

// A marked range with its computed profile, as a chart snapshot publishes it.
struct RangeProfileView {
  ProfileRange Range;
  RangeProfileResult Result;

  bool operator==(const RangeProfileView&) const = default;
};

// The marked ranges of each instrument symbol, in the order the symbols were first added.
struct ProfileRangesBySymbol {
  std::vector<std::pair<std::string, std::vector<ProfileRange>>> Entries;

  // The symbol's list; null when the symbol has no entry.
  const std::vector<ProfileRange>* Find(std::string_view symbol) const;
  // Replaces the symbol's list, adding the symbol last when it has no entry.
  void Set(std::string_view symbol, std::vector<ProfileRange> ranges);

  bool operator==(const ProfileRangesBySymbol&) const = default;
};

// The rules of user-marked range profiles, and the file that keeps the ranges.
class RangeProfile {
 public:
  static constexpr const char* RangesFileName = "profile_ranges.json";
  static constexpr int32_t MinimumCandlesForSinglePrints = 2;
  static const ProfileSettings& DefaultSettings();

  // The candle a click at that raw index means; none without candles or left of the first one.
  static std::optional<int32_t> ClickedCandleIndex(int32_t raw_index, int32_t candle_count);
  // The range from the earlier clicked candle's open to the end of the later one's bar, whatever
  // the order of the clicks.
  static ProfileRange RangeBetween(double first_candle_time, double second_candle_time,
                                   double bar_seconds, bool live = false);

  // The candles whose bar overlaps the range; a run of the list, which is ascending by open time.
  static std::span<const FootprintCandle> CandlesInRange(std::span<const FootprintCandle> candles,
                                                         const ProfileRange& range,
                                                         double bar_seconds);
  // None when the range holds no traded volume.
  static std::optional<RangeProfileResult> Compute(std::span<const FootprintCandle> candles,
                                                   const ProfileRange& range, double bar_seconds,
                                                   const ProfileSettings* settings = nullptr);
  // The volume-weighted average price anchored at the first candle, after each candle.
  static std::vector<std::pair<double, double>> AnchoredVwap(
      std::span<const FootprintCandle> candles);
  // The single prints strictly inside the profile, each marked when it overlaps an LVN zone.
  static std::vector<MarkedSinglePrint> MarkSinglePrints(const SessionProfile& profile);

  // The ranges of the file; empty for a missing, unreadable or malformed file (never fails).
  static ProfileRangesBySymbol Load(const std::string& path);
  // The ranges a save starts from: as Load, except that a file that exists but cannot be read
  // fails with its FileError (see ReadJsonObjectToRewrite).
  static ProfileRangesBySymbol LoadToRewrite(const std::string& path);
  // [start, end] or [start, end, live] with start < end; none for anything else.
  static std::optional<ProfileRange> ParseRange(const Json& item);
  // Writes the symbols whose list is not empty, in order, through a "<name>.tmp" sibling.
  // Failures propagate.
  static void Save(const std::string& path, const ProfileRangesBySymbol& ranges_by_symbol);
};

}  // namespace vc::core
