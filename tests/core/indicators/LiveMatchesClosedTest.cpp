#include <gtest/gtest.h>

#include <random>

#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/marketdata/Instrument.h"

namespace vc::core {
namespace {

const Instrument& Es() { return *Instruments::Get("ES"); }

// A seeded random walk of candles a minute apart on the ES grid.
std::vector<FootprintCandle> RandomCandles(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> step(-6, 6);
  std::uniform_int_distribution<int> wick(0, 8);
  std::vector<FootprintCandle> candles;
  double close = 5000;
  for (int i = 0; i < count; ++i) {
    const double open = close;
    close = open + 0.25 * step(random);
    const double high = std::max(open, close) + 0.25 * wick(random);
    const double low = std::min(open, close) - 0.25 * wick(random);
    candles.emplace_back(60.0 * i, open, high, low, close, 0.25);
  }
  return candles;
}

IndicatorSettings SmaOf(int32_t period) {
  MovingAverageSettings settings;
  settings.Period = period;
  return IndicatorSettings::Of(settings);
}

// The live overlay of the chart's last candle equals, bit for bit, the last segment of each line
// or the last point of each series of a closed pass over the same candles.
TEST(LiveMatchesClosedTest, EachLiveOverlayIsTheLastPieceOfAClosedPassOverAllCandles) {
  const struct {
    const char* Key;
    IndicatorSettings Settings;
  } cases[] = {
      {"sma", {}},        {"sma", SmaOf(7)}, {"sma", SmaOf(100)}, {"ema", {}},
      {"ema", SmaOf(50)}, {"bollinger", {}}, {"rsi", {}},         {"stochastic", {}},
      {"stoch_rsi", {}},  {"macd", {}},
  };
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::vector<FootprintCandle> candles = RandomCandles(240, seed);
    const IndicatorInput live_input(candles, Es(), Timeframes::M1);
    std::vector<FootprintCandle> closed_candles = candles;
    closed_candles.push_back(candles.back());  // a forming candle beyond the compared ones
    const IndicatorInput closed_input(closed_candles, Es(), Timeframes::M1);
    for (const auto& c : cases) {
      const Indicator& indicator = *IndicatorCatalog::All().Find(c.Key);
      const IndicatorSettings settings =
          c.Settings.HasValue() ? c.Settings : indicator.DefaultSettings();
      SCOPED_TRACE(std::string(c.Key) + " " + ToString(settings) + " seed " + std::to_string(seed));
      const OverlayPtr live = indicator.ComputeLive(live_input, settings);
      const OverlayPtr closed = indicator.ComputeClosed(closed_input, settings);
      if (!closed->Panels.empty()) {
        ASSERT_EQ(live->Panels.size(), 1u);
        const auto& closed_series = closed->Panels[0].Series;
        const auto& live_series = live->Panels[0].Series;
        ASSERT_EQ(live_series.size(), closed_series.size());
        for (size_t j = 0; j < live_series.size(); ++j) {
          ASSERT_EQ(live_series[j].Points.size(), 1u);
          EXPECT_EQ(live_series[j].Points[0], closed_series[j].Points.back());
        }
        continue;
      }
      // Lines are listed one after another, each ending at the last candle.
      const double last = candles.back().OpenTime;
      std::vector<Segment> last_segments;
      for (const Segment& segment : closed->Segments) {
        if (segment.EndTime == last) last_segments.push_back(segment);
      }
      ASSERT_FALSE(last_segments.empty());
      EXPECT_EQ(live->Segments, last_segments);
    }
  }
}

}  // namespace
}  // namespace vc::core
