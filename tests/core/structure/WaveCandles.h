#pragma once

#include <algorithm>
#include <vector>

#include "core/marketdata/FootprintCandle.h"

namespace vc::test {

// 2025-01-15 15:00 UTC, 10:00 in New York: inside a session, on the hour.
inline constexpr double kWaveStart = 1'736'953'200;

// `count` candles `seconds` apart from `first_open` whose closes climb one point for `up` candles
// and fall one point for `down` candles, over and over; each candle's range reaches a quarter
// point beyond its open and close.
inline std::vector<core::FootprintCandle> WaveCandles(int count, int up, int down,
                                                double first_open = kWaveStart, int seconds = 60) {
  std::vector<core::FootprintCandle> candles;
  candles.reserve(static_cast<size_t>(count));
  double price = 5000;
  for (int i = 0; i < count; ++i) {
    const double open = price;
    price += i % (up + down) < up ? 1 : -1;
    candles.emplace_back(first_open + static_cast<double>(i) * seconds, open,
                         std::max(open, price) + 0.25, std::min(open, price) - 0.25, price, 0.25);
  }
  return candles;
}

}  // namespace vc::test
