#pragma once

#include <cstdint>

#include "core/marketdata/IPriceBar.h"

namespace vc::core {

// Inverse fair value gaps: what the gap search shares with the rest of the structure code.
class InverseFvgIndicator {
 public:
  static constexpr int32_t AtrPeriod = 14;  // candles in the mean range of the size test

  // Whether a gap completed by candle i is small enough to take: always with max_gap_atr 0 or
  // less (the test is off) or before candle 16; otherwise the gap may be at most max_gap_atr
  // times the mean range (High - Low) of the 14 candles i - 16 to i - 3, the candles before
  // the gap's first one.
  template <PriceBarList List>
  static bool IsSmallEnough(const List& candles, double max_gap_atr, int32_t i, double gap) {
    if (max_gap_atr <= 0 || i < AtrPeriod + 2) return true;
    double sum = 0;
    for (int32_t k = i - AtrPeriod - 2; k <= i - 3; ++k) {
      const auto& candle = candles[static_cast<size_t>(k)];
      sum += candle.High - candle.Low;
    }
    return gap <= sum / AtrPeriod * max_gap_atr;
  }
};

}  // namespace vc::core
