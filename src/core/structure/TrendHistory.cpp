/*
 * Feeds each candle to the chart timeframe's structure engine and to the longer timeframes'
 * trends, then stores how many are bullish and bearish. Agrees reads those stored counts, so a
 * question about an old candle is answered with what was known then.
 */
#include "core/structure/TrendHistory.h"

namespace vc::core {

TrendHistory::TrendHistory(const vc::core::Timeframe& timeframe) : timeframe_(&timeframe) {
  Reset();
}

void TrendHistory::Reset() {
  counts_after_candle_.clear();
  chart_engine_.Reset();
  chart_atr_ = WilderAtr(HudTracker::StructureAtrPeriod);
  higher_.clear();
  // Rebuilt rather than cleared, so no half-formed longer bar survives a restart.
  for (const vc::core::Timeframe* higher : HudTracker::HigherTimeframes(*timeframe_)) {
    higher_.emplace_back(*higher, *timeframe_);
  }
  first_open_time_ = 0;
  last_open_time_ = 0;
}

void TrendHistory::Feed(int32_t index, double open_time, double high, double low, double close) {
  // The average must take this candle first, because the swing step uses it.
  const double atr = chart_atr_.Add(high, low, close);
  chart_engine_.ProcessSwings(index, high, low, atr, HudTracker::StructureReactionAtr);
  chart_engine_.EvaluateStructure(index, close);
  for (HudTracker::TimeframeTrend& higher : higher_) higher.Add(open_time, high, low, close);
  // Pushed last and once per candle, which keeps entry i matched to candle i.
  counts_after_candle_.push_back(CountDirections());
}

TrendHistory::DirectionCounts TrendHistory::CountDirections() const {
  DirectionCounts counts;
  const auto count = [&counts](TrendDirection direction) {
    if (direction == TrendDirection::Bullish) counts.Bullish += 1;
    if (direction == TrendDirection::Bearish) counts.Bearish += 1;
  };
  for (const HudTracker::TimeframeTrend& higher : higher_) count(higher.Engine().Direction());
  count(chart_engine_.Direction());
  return counts;
}

bool TrendHistory::Agrees(int candle_index, int direction) const {
  if (counts_after_candle_.empty() || candle_index < 0) return false;
  // With 100 candles counted, index 120 reads entry 99.
  const size_t index = std::min(static_cast<size_t>(candle_index), counts_after_candle_.size() - 1);
  const DirectionCounts& counts = counts_after_candle_[index];
  return (direction > 0 ? counts.Bullish : counts.Bearish) >= MinimumAgreeing;
}

}  // namespace vc::core
