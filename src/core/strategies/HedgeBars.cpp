/*
 * Builds longer bars out of shorter ones. BarsFor turns the closed candles of each suitable pane
 * into hedge bars, passes them to Aggregate and keeps the longest result.
 */
#include "core/strategies/HedgeBars.h"

#include <algorithm>

namespace vc::core {

std::vector<HedgeBar> HedgeBars::Aggregate(std::span<const HedgeBar> bars,
                                           const Timeframe& timeframe) {
  std::vector<HedgeBar> result;
  std::optional<HedgeBar> current;
  std::optional<double> previous_bucket;
  for (const HedgeBar& bar : bars) {
    const double bucket = timeframe.OpenTime(bar.OpenTime);
    // With buckets starting at 0, 300 and 600, one-minute bars opening at 0, 60, 120, 180 and 240
    // all merge into bucket 0.
    if (current && previous_bucket == bucket) {
      current->High = std::max(current->High, bar.High);
      current->Low = std::min(current->Low, bar.Low);
      current->Close = bar.Close;
      current->CloseTime = bar.CloseTime;
    } else {
      if (current) result.push_back(*current);  // left incomplete by a gap
      current = bar;
      // The bar takes the start of its bucket as open time, even when a gap means its first source
      // bar opened later.
      current->OpenTime = bucket;
    }
    // A source bar ends its bucket when its close time already belongs to another one: closing at
    // 240 keeps bucket 0 open, closing at 300 completes it.
    if (timeframe.OpenTime(bar.CloseTime) != bucket) {
      result.push_back(*current);
      current.reset();
    }
    previous_bucket = bucket;
  }
  return result;
}

std::optional<std::vector<HedgeBar>> HedgeBars::BarsFor(std::span<const ChartSnapshotPtr> panes,
                                                        std::string_view code) {
  const Timeframe* target = Timeframes::ByCode(code);
  if (!target) return std::nullopt;
  std::optional<std::vector<HedgeBar>> best;
  std::vector<HedgeBar> source;
  for (const ChartSnapshotPtr& pane : panes) {
    if (!pane || !pane->Timeframe || pane->Timeframe->Seconds > target->Seconds) continue;
    const double seconds = pane->Timeframe->Seconds;
    source.clear();
    const int32_t closed = ClosedCandles(*pane);
    source.reserve(static_cast<size_t>(closed));
    for (int32_t i = 0; i < closed; ++i) {
      const FrozenCandle& candle = pane->Candles[i];
      source.push_back(HedgeBar{candle.OpenTime, candle.OpenTime + seconds, candle.Open,
                                candle.High, candle.Low, candle.Close});
    }
    std::vector<HedgeBar> bars = Aggregate(source, *target);
    // The strict comparison keeps the earlier pane on a tie. A suitable pane with no complete bar
    // still gives an empty list, which differs from none.
    if (!best || bars.size() > best->size()) best = std::move(bars);
  }
  return best;
}

}  // namespace vc::core
