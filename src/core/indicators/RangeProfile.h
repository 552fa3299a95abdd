#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/indicators/VolumeProfile.h"
#include "core/marketdata/FootprintCandle.h"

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

// The rules of user-marked range profiles; pure and stateless.
class RangeProfile {
 public:
  static constexpr int32_t MinimumCandlesForSinglePrints = 2;
  static const ProfileSettings& DefaultSettings();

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
  static std::vector<MarkedSinglePrint> MarkSinglePrints(const SessionProfile& profile);
};

}  // namespace vc::core
