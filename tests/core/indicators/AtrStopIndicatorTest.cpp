/*
 * Checks an ATR trailing stop against values worked out by hand, and then the chart segments drawn
 * from it. Candles made from a list of closes go through Atr and Compute, which give one entry per
 * candle, and through Build, ComputeClosed or ComputeLive, which turn the stops into line
 * segments. Entries before the first full period are NaN, and a segment joins two neighbouring
 * stops of the same direction. Candle i opens at 60 x i seconds, which is how segment times map
 * back to indices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CloseCandles.h"
#include "core/indicators/AtrStopIndicator.h"
#include "core/marketdata/Instrument.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

// Closes one point apart where nothing else is said, each candle a point above and below its
// close; candle 5 is wide (20 .. 10), the drop at 9 and the jump at 15 cross the stop.
std::vector<FootprintCandle> SixteenCandles() {
  auto candles =
      CandlesClosingAt({10, 11, 12, 13, 14, 14.5, 15, 16, 17, 11, 10, 9, 8, 9, 10, 16}, 1);
  // The close stays at 14.5, so the range of this candle becomes 20 - 10 = 10 while the ranges of
  // its neighbours stay at 2.
  candles[5].High = 20;
  candles[5].Low = 10;
  return candles;
}

// After the first mean the ATR is smoothed as (2 x previous + range) / 3; at candle 5 that is (2 x
// 2 + 10) / 3 = 14/3. The stop candidate there is 14.5 - 2 x 14/3 = 5.17, below the 10 already
// reached, so the long stop holds.
TEST(AtrStopIndicatorTest, SixteenCandlesOfPeriodThreeAndMultiplierTwoByHand) {
  const auto candles = SixteenCandles();
  const auto atr = AtrStopIndicator::Atr(candles, 3);
  const auto stops = AtrStopIndicator::Compute(candles, 3, 2);
  struct Row {
    double Atr;
    double Stop;
    bool Long;
  };
  // true ranges 2, 2, 2, 2, 2, 10, 2, 2, 2, 7, 2, 2, 2, 2, 2, 7
  const Row rows[] = {
      {2, 8, true},  // mean of the first three ranges; rising close starts long at 12 - 2 x 2
      {2, 9, true},
      {2, 10, true},
      {14.0 / 3, 10, true},  // the wide candle widens the ATR; the long stop stays at 10
      {34.0 / 9, 10, true},
      {86.0 / 27, 10, true},
      {226.0 / 81, 925.0 / 81, true},       // 17 - 2 x 226/81
      {1019.0 / 243, 4711.0 / 243, false},  // 11 closes below 11.42: short at 11 + 2 x ATR
      {2524.0 / 729, 12338.0 / 729, false},
      {6506.0 / 2187, 32695.0 / 2187, false},
      {17386.0 / 6561, 87260.0 / 6561, false},
      {47894.0 / 19683, 87260.0 / 6561, false},  // the short stop never rises
      {135154.0 / 59049, 87260.0 / 6561, false},
      {683651.0 / 177147, 1467050.0 / 177147, true},  // 16 closes above 13.30: long again
  };
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(std::isnan(atr[i]));
    EXPECT_TRUE(std::isnan(stops.Stop[i]));
  }
  for (size_t k = 0; k < std::size(rows); ++k) {
    // A period of three leaves the first two entries NaN, so row 0 belongs to candle 2.
    const size_t i = k + 2;
    SCOPED_TRACE(i);
    EXPECT_NEAR(atr[i], rows[k].Atr, 1e-12);
    EXPECT_NEAR(stops.Stop[i], rows[k].Stop, 1e-12);
    EXPECT_EQ(stops.Long[i], rows[k].Long);
  }

  AtrStopSettings settings;
  settings.Period = 3;
  settings.Multiplier = 2;
  const auto overlay = AtrStopIndicator::Build(candles, settings, 1, 15);
  // long 2..8 (six segments), no segment across the turns at 9 and 15, short 9..14 (five)
  ASSERT_EQ(overlay->Segments.size(), 11u);
  const Segment& first = overlay->Segments[0];
  EXPECT_EQ(first, (Segment{120, 8, 180, 9, "#ff2ea67a", 2, false, ""}));
  // The long run fills places 0 to 5 and ends at candle 8 (480 s); place 6 starts at candle 9 (540
  // s), which leaves the gap at the turn.
  const Segment& last_long = overlay->Segments[5];
  EXPECT_EQ(last_long.StartTime, 420);
  EXPECT_EQ(last_long.EndTime, 480);
  const Segment& first_short = overlay->Segments[6];
  EXPECT_EQ(first_short.StartTime, 540);
  EXPECT_EQ(first_short.EndTime, 600);
  EXPECT_EQ(first_short.Color, "#ffe5534b");
  EXPECT_EQ(overlay->Segments.back().EndTime, 840);
}

TEST(AtrStopIndicatorTest, PeriodFourteenStartsAtIndexThirteen) {
  const auto candles = CandlesClosingAt(Ramp(16), 1);
  const auto stops = AtrStopIndicator::Compute(candles, 14, 3);
  EXPECT_TRUE(std::isnan(stops.Stop[12]));
  // The ramp closes at 1, 2, 3 and so on, so candle 13 closes at 14, and with ranges of 2 the stop
  // is 8.
  EXPECT_EQ(stops.Stop[13], 14 - 3 * 2);
  EXPECT_TRUE(stops.Long[13]);
  const auto overlay = AtrStopIndicator::Build(candles, AtrStopSettings{}, 1, 15);
  // Stops exist at candles 13, 14 and 15, which makes two joins.
  ASSERT_EQ(overlay->Segments.size(), 2u);
  EXPECT_EQ(overlay->Segments[0].StartTime, 60 * 13);
  EXPECT_EQ(overlay->Segments[0].EndTime, 60 * 14);
}

TEST(AtrStopIndicatorTest, FewerCandlesThanThePeriodGiveNoStop) {
  const auto candles = CandlesClosingAt(Ramp(13), 1);
  const auto stops = AtrStopIndicator::Compute(candles, 14, 3);
  for (double stop : stops.Stop) EXPECT_TRUE(std::isnan(stop));
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const AtrStopIndicator indicator;
  const auto settings = IndicatorSettings::Of(AtrStopSettings{});
  EXPECT_TRUE(indicator.ComputeClosed(input, settings)->Segments.empty());
  EXPECT_TRUE(indicator.ComputeLive(input, settings)->Segments.empty());
}

TEST(AtrStopIndicatorTest, LiveOverlayOfOneClosedCandleHoldsASegmentOnlyForPeriodOne) {
  const auto candles = CandlesClosingAt({10, 11}, 1);
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const AtrStopIndicator indicator;
  AtrStopSettings settings;
  settings.Period = 2;
  // With period two the first stop falls on the forming candle, so there is no earlier stop to
  // join it to.
  EXPECT_TRUE(indicator.ComputeLive(input, IndicatorSettings::Of(settings))->Segments.empty());
  settings.Period = 1;
  const auto live = indicator.ComputeLive(input, IndicatorSettings::Of(settings));
  ASSERT_EQ(live->Segments.size(), 1u);
  EXPECT_EQ(live->Segments[0].StartPrice, 10 - 3 * 2);
  EXPECT_EQ(live->Segments[0].EndPrice, 11 - 3 * 2);
}

TEST(AtrStopIndicatorTest, DescribeShowsPeriodAndMultiplierInTheUserLocale) {
  const AtrStopIndicator indicator;
  AtrStopSettings settings;
  test::LocaleGuard spanish(QLocale("es_ES"));
  EXPECT_EQ(indicator.Describe(IndicatorSettings::Of(settings)), "(14, 3)");
  settings.Multiplier = 2.5;
  // A whole multiplier prints without decimals, so it takes a fraction to show the Spanish decimal
  // comma.
  EXPECT_EQ(indicator.Describe(IndicatorSettings::Of(settings)), "(14, 2,5)");
}

}  // namespace
}  // namespace vc::core
