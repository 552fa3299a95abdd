#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/marketdata/FootprintCandle.h"

namespace vc::test {

inline constexpr double kTickStart = 1'736'953'200;  // 2025-01-15 15:00 UTC
inline constexpr double kQuarter = 0.25;

// A candle's open, high, low and close in whole ticks.
struct TickBar {
  int32_t Open = 0;
  int32_t High = 0;
  int32_t Low = 0;
  int32_t Close = 0;
};

// Candles one minute apart from kTickStart with these prices in ticks, without levels.
inline std::vector<core::FootprintCandle> TickCandles(std::initializer_list<TickBar> bars,
                                                      double tick = kQuarter) {
  std::vector<core::FootprintCandle> candles;
  double time = kTickStart;
  for (const TickBar& bar : bars) {
    candles.emplace_back(time, bar.Open * tick, bar.High * tick, bar.Low * tick, bar.Close * tick,
                         tick);
    time += 60;
  }
  return candles;
}

// A candle's open, high, low and close in price.
struct PriceBar {
  double Open = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;
};

// Candles one minute apart from kTickStart with these prices on a quarter-point grid, without
// levels.
inline std::vector<core::FootprintCandle> PriceCandles(const std::vector<PriceBar>& bars) {
  std::vector<core::FootprintCandle> candles;
  for (const PriceBar& bar : bars) {
    candles.emplace_back(kTickStart + 60.0 * static_cast<double>(candles.size()), bar.Open,
                         bar.High, bar.Low, bar.Close, kQuarter);
  }
  return candles;
}

}  // namespace vc::test
