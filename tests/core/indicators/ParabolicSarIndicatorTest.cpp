#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/indicators/ParabolicSarIndicator.h"
#include "core/marketdata/Instrument.h"

namespace vc::core {
namespace {

FootprintCandle Bar(int index, double high, double low, double close) {
  return FootprintCandle(60.0 * index, close, high, low, close, 0.25);
}

TEST(ParabolicSarIndicatorTest, TwoCandlesStartingDownPlaceTheDotAtTheFirstHigh) {
  const auto down = ParabolicSarIndicator::Compute(
      std::vector{Bar(0, 10, 8, 9), Bar(1, 9.5, 7, 7.5)}, 0.02, 0.02, 0.2);
  EXPECT_TRUE(std::isnan(down.Sar[0]));
  EXPECT_FALSE(down.Up[0]);
  EXPECT_EQ(down.Sar[1], 10);  // max(10 + 0.02 x (8 - 10), 10)
  EXPECT_FALSE(down.Up[1]);

  // a second high above the first turns the trend up at the first low
  const auto turned = ParabolicSarIndicator::Compute(
      std::vector{Bar(0, 10, 8, 9), Bar(1, 10.5, 7, 7.5)}, 0.02, 0.02, 0.2);
  EXPECT_EQ(turned.Sar[1], 8);
  EXPECT_TRUE(turned.Up[1]);
}

TEST(ParabolicSarIndicatorTest, AccelerationGrowsAtEachNewHighUpToTheMaximum) {
  // highs 100, 110, 120, ... with lows five below: a new high every candle
  std::vector<FootprintCandle> candles;
  for (int i = 0; i < 15; ++i) candles.push_back(Bar(i, 100 + 10 * i, 95 + 10 * i, 99 + 10 * i));
  const auto points = ParabolicSarIndicator::Compute(candles, 0.02, 0.02, 0.2);
  // the first dots are held at the low of candle 0 (95), then 95 + 0.06 x (120 - 95)
  EXPECT_EQ(points.Sar[1], 95);
  EXPECT_EQ(points.Sar[2], 95);
  EXPECT_NEAR(points.Sar[3], 96.5, 1e-12);
  for (size_t i = 3; i < candles.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(points.Up[i]);
    const double factor =
        (points.Sar[i] - points.Sar[i - 1]) / (candles[i - 1].High - points.Sar[i - 1]);
    EXPECT_NEAR(factor, std::min(0.02 * static_cast<double>(i), 0.2), 1e-12);
  }
}

TEST(ParabolicSarIndicatorTest, UpTrendSarNeverRisesAboveTheTwoPreviousLows) {
  const std::vector candles = {Bar(0, 10, 9, 9.5), Bar(1, 11, 10, 10.5), Bar(2, 30, 29, 29.5),
                               Bar(3, 31, 30, 30.5)};
  const auto points = ParabolicSarIndicator::Compute(candles, 0.02, 0.02, 0.2);
  EXPECT_EQ(points.Sar[1], 9);   // 9.02 held at the low of candle 0
  EXPECT_EQ(points.Sar[2], 9);   // 9.08 held at the low of candle 0
  EXPECT_EQ(points.Sar[3], 10);  // 9 + 0.06 x 21 = 10.26 held at the low of candle 1
  EXPECT_TRUE(points.Up[3]);
}

TEST(ParabolicSarIndicatorTest, OneClosedCandleGivesOnlyTheLiveDot) {
  const std::vector candles = {Bar(0, 10, 8, 9), Bar(1, 9.5, 7, 7.5)};
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const ParabolicSarIndicator indicator;
  ParabolicSarSettings settings;
  settings.DotSize = 4;
  EXPECT_TRUE(indicator.ComputeClosed(input, IndicatorSettings::Of(settings))->Markers.empty());
  const auto live = indicator.ComputeLive(input, IndicatorSettings::Of(settings));
  ASSERT_EQ(live->Markers.size(), 1u);
  Marker expected;
  expected.Time = 60;
  expected.Price = 10;
  expected.Kind = "dot";
  expected.Color = "#ffe5534b";
  expected.Size = 4;
  EXPECT_EQ(live->Markers[0], expected);
}

}  // namespace
}  // namespace vc::core
