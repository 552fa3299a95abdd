#pragma once

#include <vector>

#include "core/marketdata/FootprintCandle.h"

namespace vc::core {

// Candles a minute apart from time 0 with these closes, each `spread` above and below its close.
inline std::vector<FootprintCandle> CandlesClosingAt(const std::vector<double>& closes,
                                                     double spread = 0) {
  std::vector<FootprintCandle> candles;
  for (size_t i = 0; i < closes.size(); ++i) {
    const double close = closes[i];
    candles.emplace_back(60.0 * static_cast<double>(i), close, close + spread, close - spread,
                         close, 0.25);
  }
  return candles;
}

// The closes 1, 2, ..., count.
inline std::vector<double> Ramp(int count, double step = 1) {
  std::vector<double> closes;
  for (int i = 1; i <= count; ++i) closes.push_back(step * i);
  return closes;
}

}  // namespace vc::core
