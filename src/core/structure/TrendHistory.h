#pragma once

#include <span>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Timeframe.h"

namespace vc::core {

// The trend filter of the CRT setups: how many of the chart timeframe and its two higher
// timeframes were bullish or bearish after each candle.
//
// For now it tracks no structure, so it counts no agreeing timeframe; the structure engines fill
// in Update without changing this interface.
class TrendHistory {
 public:
  static constexpr int MinimumAgreeing = 2;

  explicit TrendHistory(const Timeframe& timeframe) : timeframe_(&timeframe) {}

  const class Timeframe& Timeframe() const { return *timeframe_; }
  // Counts the candles with index below closed_count not counted yet; starts over when the list
  // no longer matches what it counted.
  void Update(std::span<const FootprintCandle> candles, int closed_count);

 private:
  const class Timeframe* timeframe_;
};

}  // namespace vc::core
