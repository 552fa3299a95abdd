/*
 * Computes the indicator overlays and range profiles of one publication, and reuses a cached
 * result while its stamp still matches. ComputeOverlays looks each selection up in the catalog,
 * takes the closed part from its cache or computes it, and leaves the live part to LiveOverlay,
 * which has a cache of its own. ComputeRangeProfiles works apart from both, on a list of entries
 * found by range. Exceptions from indicators end in Guarded, those from profiles in
 * ComputeRangeProfiles, and both are passed on to the handlers.
 */
#include "core/marketdata/EngineOverlays.h"

#include <algorithm>
#include <unordered_set>

#include "core/indicators/IndicatorInput.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool EngineOverlays::LiveStamp::operator==(const LiveStamp& other) const {
  // Close and volume are left out on purpose of the comparison: with a forming candle from 100 to
  // 105, a trade at 103 keeps the stamp equal, while one at 106 changes High and forces a new live
  // part.
  return Settings == other.Settings && HistoryVersion == other.HistoryVersion &&
         CandleCount == other.CandleCount && SameDouble(High, other.High) &&
         SameDouble(Low, other.Low);
}

template <typename Computation>
OverlayPtr EngineOverlays::Guarded(const std::string& instance_id, Computation&& computation) {
  try {
    OverlayPtr overlay = computation();
    // A computation may return null; it becomes the empty overlay.
    return overlay ? overlay : Overlay::Empty();
  } catch (...) {
    if (on_failure_) on_failure_(instance_id, std::current_exception());
    return Overlay::Empty();
  }
}

std::vector<IndicatorOverlay> EngineOverlays::ComputeOverlays(
    const ChartIndicators& indicators, const IndicatorMap& catalog,
    const std::vector<FootprintCandle>& candles, const Instrument& instrument,
    const Timeframe& timeframe, const std::optional<HudSnapshot>& hud, int64_t history_version) {
  std::vector<IndicatorOverlay> overlays;
  if (indicators.Selections.empty() || candles.empty()) return overlays;
  const IndicatorInput input(candles, instrument, timeframe, hud);
  const int32_t closed_count = static_cast<int32_t>(input.Closed().Count());
  for (const IndicatorSelection& selection : indicators.Selections) {
    const Indicator* indicator = catalog.Find(selection.Key);
    // An unknown key is skipped, so the result can be shorter than the selections.
    if (!indicator) continue;
    const std::string& id = selection.InstanceId();
    OverlayStamp stamp{selection.Settings, history_version, closed_count};
    OverlayPtr closed;
    auto cached = overlay_cache_.find(id);
    if (cached != overlay_cache_.end() && cached->second.second == stamp) {
      closed = cached->second.first;
    } else {
      // A failure is cached too, as an empty overlay: not retried until the stamp changes.
      closed = Guarded(id, [&] { return indicator->ComputeClosed(input, selection.Settings); });
      overlay_cache_.insert_or_assign(id, std::make_pair(closed, std::move(stamp)));
    }
    OverlayPtr live = indicator->HasLivePart()
                          ? LiveOverlay(*indicator, selection, input, history_version)
                          : Overlay::Empty();
    overlays.push_back(IndicatorOverlay{selection.Key, std::move(closed), std::move(live)});
  }
  std::unordered_set<std::string> selected;
  for (const IndicatorSelection& selection : indicators.Selections) {
    selected.insert(selection.InstanceId());
  }
  std::erase_if(overlay_cache_, [&](const auto& entry) { return !selected.count(entry.first); });
  std::erase_if(live_cache_, [&](const auto& entry) { return !selected.count(entry.first); });
  return overlays;
}

OverlayPtr EngineOverlays::LiveOverlay(const Indicator& indicator,
                                       const IndicatorSelection& selection,
                                       const IndicatorInput& input, int64_t history_version) {
  const std::string& id = selection.InstanceId();
  // This kind bypasses live_cache_, so it is computed at each publication and a repeated failure
  // is reported each time.
  if (indicator.LiveRefresh() == LiveRefresh::EveryPublish) {
    return Guarded(id, [&] { return indicator.ComputeLive(input, selection.Settings); });
  }
  // back() relies on ComputeOverlays having returned early for an empty candle list.
  const FootprintCandle& forming = input.Candles().back();
  LiveStamp stamp{selection.Settings, history_version, static_cast<int32_t>(input.Candles().size()),
                  forming.High, forming.Low};
  auto cached = live_cache_.find(id);
  if (cached != live_cache_.end() && cached->second.second == stamp) return cached->second.first;
  OverlayPtr live = Guarded(id, [&] { return indicator.ComputeLive(input, selection.Settings); });
  live_cache_.insert_or_assign(id, std::make_pair(live, std::move(stamp)));
  return live;
}

std::vector<RangeProfileView> EngineOverlays::ComputeRangeProfiles(
    const std::vector<ProfileRange>& ranges, const std::vector<FootprintCandle>& candles,
    double bar_seconds, int64_t history_version, int64_t aggregator_revision) {
  std::vector<RangeProfileView> views;
  if (ranges.empty() || candles.empty()) {
    range_cache_.clear();
    return views;
  }
  const double last_open = candles.back().OpenTime;
  const int32_t count = static_cast<int32_t>(candles.size());
  for (const ProfileRange& range : ranges) {
    // A range that reaches the forming candle follows every trade.
    const bool touches_live = range.Live || range.EndTime > last_open;
    // Revision 0 keeps trades from changing the stamp of a range that is over. With last_open at
    // 600, a range that is not live and ends at 600 gets 0, and one ending at 601 gets
    // aggregator_revision.
    const RangeStamp stamp{history_version, count, touches_live ? aggregator_revision : 0};
    auto entry = std::find_if(range_cache_.begin(), range_cache_.end(),
                              [&](const RangeEntry& e) { return e.Range == range; });
    if (entry == range_cache_.end()) {
      range_cache_.push_back(RangeEntry{range, std::nullopt, std::nullopt});
      // push_back may have moved the entries, so the iterator is taken again.
      entry = range_cache_.end() - 1;
    }
    // A new entry has no stamp and so is computed. The stamp is stored before the attempt, which
    // keeps a failing range from being retried until the stamp changes.
    if (entry->Stamp != stamp) {
      entry->Stamp = stamp;
      try {
        entry->Result = RangeProfile::Compute(candles, range, bar_seconds);
        entry->Failed = false;
      } catch (...) {
        // Without this, a profile computed under an older stamp would still be shown after the
        // failure.
        entry->Result.reset();
        if (!entry->Failed && on_range_failure_) on_range_failure_(range, std::current_exception());
        entry->Failed = true;
      }
    }
    if (entry->Result) views.push_back(RangeProfileView{range, *entry->Result});
  }
  // Entries of ranges no longer asked for go last; their order in the cache is free, because the
  // views follow the order of the request.
  std::erase_if(range_cache_, [&](const RangeEntry& e) {
    return std::find(ranges.begin(), ranges.end(), e.Range) == ranges.end();
  });
  return views;
}

}  // namespace vc::core
