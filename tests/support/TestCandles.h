#pragma once

#include <vector>

#include "core/marketdata/CandleList.h"

namespace vc::test {

// Open time and prices of one candle of a test chart.
struct CandleBar {
  double OpenTime = 0;
  double Open = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;
};

// A candle list of closed candles with these bars, in order, on the given tick grid.
core::CandleList MakeCandles(const std::vector<CandleBar>& bars, double tick_size = 0.25);

// `count` flat candles one bar apart from `first_open`, all at `price`.
core::CandleList MakeFlatCandles(int count, double first_open, double bar_seconds, double price,
                                 double tick_size = 0.25);

}  // namespace vc::test
