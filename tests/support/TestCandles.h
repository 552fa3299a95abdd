#pragma once

#include <cstdint>
#include <vector>

#include "core/marketdata/CandleList.h"
#include "core/marketdata/FootprintCandle.h"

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

// One footprint cell: the volume bought at the ask and sold at the bid at a price in ticks.
struct Cell {
  int32_t Ticks = 0;
  double Buy = 0;
  double Sell = 0;
};

// A footprint candle with these prices and cells; volume and delta follow from the cells.
core::FootprintCandle MakeFootprint(const CandleBar& bar, const std::vector<Cell>& cells,
                                    double tick_size = 1);

}  // namespace vc::test
