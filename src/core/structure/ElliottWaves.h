#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/marketdata/IPriceBar.h"
#include "core/structure/ElliottPivot.h"

namespace vc::core {

// The Elliott wave count's swing finder: an ATR-scaled zigzag over any list of bars, read in
// place. Pure and stateless.
class ElliottWaves {
 public:
  // The pivot of that candle: its high, or its low.
  template <PriceBarList List>
  static ElliottPivot PivotOf(const List& candles, int32_t index, bool is_high) {
    const auto& candle = candles[static_cast<size_t>(index)];
    return ElliottPivot{index, static_cast<double>(candle.OpenTime),
                        static_cast<double>(is_high ? candle.High : candle.Low), is_high};
  }

  // The confirmed pivots in time order, alternating highs and lows: the zigzag turns once price
  // comes back atr_multiple x the 14-bar average range from the extreme of the current leg.
  // `running` is the extreme the zigzag is extending, none before the first pivot. With no pivot
  // yet, a drop from the high is tested before a rise from the low.
  template <PriceBarList List>
  static std::vector<ElliottPivot> Pivots(const List& candles, double atr_multiple,
                                          std::optional<ElliottPivot>& running) {
    std::vector<ElliottPivot> pivots;
    running.reset();
    const size_t count = candles.size();
    if (count < 2) return pivots;
    const auto high = [&candles](size_t i) { return static_cast<double>(candles[i].High); };
    const auto low = [&candles](size_t i) { return static_cast<double>(candles[i].Low); };
    double atr = high(0) - low(0);
    size_t high_index = 0;
    size_t low_index = 0;
    int direction = 0;  // +1 up, -1 down
    for (size_t i = 1; i < count; ++i) {
      const double previous_close = candles[i - 1].Close;
      const double true_range = std::max(
          high(i) - low(i),
          std::max(std::fabs(high(i) - previous_close), std::fabs(low(i) - previous_close)));
      atr = (atr * 13 + true_range) / 14;
      const double threshold = atr_multiple * atr;
      if (direction >= 0 && high(i) > high(high_index)) high_index = i;
      if (direction <= 0 && low(i) < low(low_index)) low_index = i;
      if (direction >= 0 && high_index < i && high(high_index) - low(i) >= threshold) {
        pivots.push_back(PivotOf(candles, static_cast<int32_t>(high_index), true));
        direction = -1;
        low_index = i;
      } else if (direction <= 0 && low_index < i && high(i) - low(low_index) >= threshold) {
        pivots.push_back(PivotOf(candles, static_cast<int32_t>(low_index), false));
        direction = 1;
        high_index = i;
      }
    }
    if (direction > 0) running = PivotOf(candles, static_cast<int32_t>(high_index), true);
    if (direction < 0) running = PivotOf(candles, static_cast<int32_t>(low_index), false);
    return pivots;
  }
};

}  // namespace vc::core
