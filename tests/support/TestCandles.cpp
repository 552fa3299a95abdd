/*
 * Builds candle data for tests from plain numbers. Flat candles are expanded into bars that go
 * through MakeCandles, while a footprint candle gets its volume cell by cell.
 */
#include "support/TestCandles.h"

#include <memory>

namespace vc::test {

core::CandleList MakeCandles(const std::vector<CandleBar>& bars, double tick_size) {
  auto closed = std::make_shared<core::FrozenCandleArray>();
  for (const CandleBar& bar : bars) {
    closed->push_back(std::make_shared<const core::FrozenCandle>(
        core::FootprintCandle(bar.OpenTime, bar.Open, bar.High, bar.Low, bar.Close, tick_size)));
  }
  // Read before the move below, because closed no longer holds the array afterwards.
  const auto count = static_cast<int32_t>(closed->size());
  return core::CandleList(std::move(closed), count, nullptr);
}

core::CandleList MakeFlatCandles(int count, double first_open, double bar_seconds, double price,
                                 double tick_size) {
  std::vector<CandleBar> bars;
  for (int i = 0; i < count; ++i) {
    // Multiplied from the index rather than summed, so rounding does not build up: 100 with
    // 60-second bars gives 100, 160, 220.
    bars.push_back({first_open + i * bar_seconds, price, price, price, price});
  }
  return MakeCandles(bars, tick_size);
}

core::FootprintCandle MakeFootprint(const CandleBar& bar, const std::vector<Cell>& cells,
                                    double tick_size) {
  core::FootprintCandle candle(bar.OpenTime, bar.Open, bar.High, bar.Low, bar.Close, tick_size);
  for (const Cell& cell : cells) candle.AddLevelVolume(cell.Ticks, cell.Buy, cell.Sell);
  return candle;
}

}  // namespace vc::test
