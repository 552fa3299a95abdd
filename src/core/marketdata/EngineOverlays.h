#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/indicators/ChartIndicators.h"
#include "core/indicators/IndicatorMap.h"
#include "core/indicators/IndicatorOverlay.h"
#include "core/indicators/RangeProfile.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/HudSnapshot.h"

namespace vc::core {

// What a chart engine computes from its indicators and its marked ranges at each publication,
// with caches that keep every result until what it was computed from changes: a closed overlay
// until its settings, the history or the number of closed candles change; a live part that only
// follows the forming candle's range until that range changes; a range profile until the history
// or the candle count change, or, for a range that reaches the forming candle, the next trade.
// A computation that fails publishes an empty overlay and is reported once per stamp; a range
// profile that fails is left out and reported once until it computes again.
// Engine thread only.
class EngineOverlays {
 public:
  using FailureHandler =
      std::function<void(const std::string& instance_id, std::exception_ptr error)>;

  using RangeFailureHandler =
      std::function<void(const ProfileRange& range, std::exception_ptr error)>;

  explicit EngineOverlays(FailureHandler on_failure, RangeFailureHandler on_range_failure = {})
      : on_failure_(std::move(on_failure)), on_range_failure_(std::move(on_range_failure)) {}

  // One entry per selection whose key the catalog holds, in selection order; none without
  // selections or candles (the caches then stay as they are).
  std::vector<IndicatorOverlay> ComputeOverlays(
      const ChartIndicators& indicators, const IndicatorMap& catalog,
      const std::vector<FootprintCandle>& candles, const Instrument& instrument,
      const Timeframe& timeframe, const std::optional<HudSnapshot>& hud, int64_t history_version);

  // The ranges whose profile could be computed, in order.
  std::vector<RangeProfileView> ComputeRangeProfiles(const std::vector<ProfileRange>& ranges,
                                                     const std::vector<FootprintCandle>& candles,
                                                     double bar_seconds, int64_t history_version,
                                                     int64_t aggregator_revision);

 private:
  struct OverlayStamp {
    IndicatorSettings Settings;
    int64_t HistoryVersion = 0;
    int32_t ClosedCount = 0;
    bool operator==(const OverlayStamp&) const = default;
  };
  struct LiveStamp {
    IndicatorSettings Settings;
    int64_t HistoryVersion = 0;
    int32_t CandleCount = 0;
    double High = 0;
    double Low = 0;
    bool operator==(const LiveStamp& other) const;
  };
  struct RangeStamp {
    int64_t HistoryVersion = 0;
    int32_t CandleCount = 0;
    int64_t LiveRevision = 0;
    bool operator==(const RangeStamp&) const = default;
  };
  struct RangeEntry {
    ProfileRange Range;
    std::optional<RangeProfileResult> Result;
    std::optional<RangeStamp> Stamp;  // none until computed
    bool Failed = false;              // the last computation threw
  };

  template <typename Computation>
  OverlayPtr Guarded(const std::string& instance_id, Computation&& computation);
  OverlayPtr LiveOverlay(const Indicator& indicator, const IndicatorSelection& selection,
                         const IndicatorInput& input, int64_t history_version);

  FailureHandler on_failure_;
  RangeFailureHandler on_range_failure_;
  std::unordered_map<std::string, std::pair<OverlayPtr, OverlayStamp>> overlay_cache_;
  std::unordered_map<std::string, std::pair<OverlayPtr, LiveStamp>> live_cache_;
  std::vector<RangeEntry> range_cache_;
};

}  // namespace vc::core
