#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/marketdata/IPriceBar.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/HudTracker.h"
#include "core/structure/MarketStructureEngine.h"
#include "core/structure/WilderAtr.h"

namespace vc::core {

// The trend filter of the CRT setups and the key candles: how many of the chart timeframe and its
// two longer timeframes were bullish and how many bearish right after each candle. Grows with the
// candle list and starts over when the list no longer continues what it counted.
// Single-threaded: its owner's thread.
class TrendHistory {
 public:
  static constexpr int MinimumAgreeing = 2;

  struct DirectionCounts {
    int32_t Bullish = 0;
    int32_t Bearish = 0;
    bool operator==(const DirectionCounts&) const = default;
  };

  explicit TrendHistory(const vc::core::Timeframe& timeframe);

  const vc::core::Timeframe& Timeframe() const { return *timeframe_; }
  // Forgets every counted candle.
  void Reset();
  // Counts the candles with index below closed_count (held within the list) not counted yet;
  // starts over from the first candle when the list is shorter than what was counted or its
  // first or last counted candle has another open time.
  template <PriceBarList List>
  void Update(const List& candles, int closed_count);
  // The directions now, over the chart engine and every longer timeframe's engine.
  DirectionCounts CountDirections() const;
  // Whether at least MinimumAgreeing timeframes had the trend of the direction (> 0 bullish,
  // otherwise bearish) right after that candle; an index past the counted candles reads the
  // newest one, a negative index or an empty history gives false.
  bool Agrees(int candle_index, int direction) const;
  // Candles counted so far.
  int32_t Count() const { return static_cast<int32_t>(counts_after_candle_.size()); }
  // Entry i: the counts right after candle i.
  std::span<const DirectionCounts> CountsAfterCandle() const { return counts_after_candle_; }

 private:
  void Feed(int32_t index, double open_time, double high, double low, double close);

  const vc::core::Timeframe* timeframe_;
  MarketStructureEngine chart_engine_;
  WilderAtr chart_atr_{HudTracker::StructureAtrPeriod};
  std::vector<HudTracker::TimeframeTrend> higher_;
  std::vector<DirectionCounts> counts_after_candle_;
  double first_open_time_ = 0;  // meaningful while something is counted
  double last_open_time_ = 0;
};

template <PriceBarList List>
void TrendHistory::Update(const List& candles, int closed_count) {
  const auto count =
      static_cast<int32_t>(std::min<size_t>(candles.size(), std::numeric_limits<int32_t>::max()));
  const int32_t end = std::clamp<int32_t>(closed_count, 0, count);
  const auto counted = static_cast<int32_t>(counts_after_candle_.size());
  if (counted > 0 && (end < counted || candles[0].OpenTime != first_open_time_ ||
                      candles[static_cast<size_t>(counted - 1)].OpenTime != last_open_time_)) {
    Reset();
  }
  for (auto i = static_cast<int32_t>(counts_after_candle_.size()); i < end; ++i) {
    const auto& candle = candles[static_cast<size_t>(i)];
    Feed(i, candle.OpenTime, candle.High, candle.Low, candle.Close);
  }
  if (counts_after_candle_.empty()) return;
  first_open_time_ = candles[0].OpenTime;
  last_open_time_ = candles[counts_after_candle_.size() - 1].OpenTime;
}

}  // namespace vc::core
