/*
 * Checks the Bollinger bands and the overlay drawn from them. Bands gives three series, the mean
 * and the lines a number of population deviations above and below it; the overlay lists them as
 * upper, lower and middle segments. The closed part leaves out the last candle, which is still
 * forming, and the live part covers the step to it. With the ranging option on, a HUD that is not
 * ranging empties both parts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CloseCandles.h"
#include "core/indicators/BollingerIndicator.h"
#include "core/marketdata/Instrument.h"

namespace vc::core {
namespace {

const Instrument& Es() { return *Instruments::Get("ES"); }

// Every direction needs a label of its own, so the label list gets the same length; the text "M5"
// is repeated because these tests do not depend on it.
HudSnapshot HudOf(std::vector<TrendDirection> directions) {
  HudSnapshot hud;
  hud.Labels = std::make_shared<const std::vector<std::string>>(directions.size(), "M5");
  hud.Directions = std::make_shared<const std::vector<TrendDirection>>(std::move(directions));
  return hud;
}

struct Computed {
  OverlayPtr Closed;
  OverlayPtr Live;
};
// Both parts are computed from the same input, so a test can compare them under one HUD. Without a
// HUD argument the input carries none.
Computed Compute(const std::vector<FootprintCandle>& candles, const BollingerSettings& settings,
                 std::optional<HudSnapshot> hud = std::nullopt) {
  const BollingerIndicator bollinger;
  const IndicatorInput input(candles, Es(), Timeframes::M1, std::move(hud));
  return {bollinger.ComputeClosed(input, IndicatorSettings::Of(settings)),
          bollinger.ComputeLive(input, IndicatorSettings::Of(settings))};
}

TEST(BollingerIndicatorTest, BandsOfTwentyRisingClosesSitTwoPopulationDeviationsAway) {
  const auto lines = BollingerIndicator::Bands(CandlesClosingAt(Ramp(20)), 20, 2);
  EXPECT_TRUE(std::isnan(lines.Upper[18]));
  EXPECT_EQ(lines.Middle[19], 10.5);
  EXPECT_NEAR(lines.Upper[19], 10.5 + 2 * std::sqrt(33.25), 1e-12);
  EXPECT_NEAR(lines.Upper[19], 22.03, 0.005);
  // The deviation of 1 to 20 is about 5.77, so the lower band is 10.5 - 11.53 and may well be
  // negative.
  EXPECT_NEAR(lines.Lower[19], -1.03, 0.005);

  const auto flat = BollingerIndicator::Bands(CandlesClosingAt(std::vector(20, 7.0)), 20, 2);
  // Equal closes have no deviation, and the bands must fall exactly on the mean.
  EXPECT_EQ(flat.Upper[19], 7);
  EXPECT_EQ(flat.Lower[19], 7);
}

TEST(BollingerIndicatorTest, SegmentsListTheUpperThenTheLowerBandThenTheMiddle) {
  // 21 closed candles and a forming one: one step per line
  const auto candles = CandlesClosingAt(Ramp(22));
  BollingerSettings settings;
  settings.LineWidth = 2;
  const Computed computed = Compute(candles, settings);
  const auto& segments = computed.Closed->Segments;
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_GT(segments[0].EndPrice, segments[2].EndPrice);
  EXPECT_LT(segments[1].EndPrice, segments[2].EndPrice);
  // The closed step runs from candle 19 to 20, and the mean at candle 20 is that of 2 to 21.
  EXPECT_EQ(segments[2].EndPrice, 11.5);
  EXPECT_EQ(segments[0].Color, "#ffffd600");
  EXPECT_EQ(segments[1].Color, "#ffffd600");
  EXPECT_EQ(segments[2].Color, "#ff9e9e9e");
  EXPECT_EQ(segments[2].Width, 2);

  settings.ShowMiddle = false;
  const Computed bands = Compute(candles, settings);
  EXPECT_EQ(bands.Closed->Segments.size(), 2u);
  EXPECT_EQ(bands.Live->Segments.size(), 2u);
}

TEST(BollingerIndicatorTest, TheRangingGateShutsOnlyOnAHudThatIsNotRanging) {
  // 25 candles give several band steps, so an empty overlay below comes from the gate and not from
  // too few candles.
  const auto candles = CandlesClosingAt(Ramp(25));
  const HudSnapshot trending =
      HudOf({TrendDirection::Bullish, TrendDirection::None, TrendDirection::Bullish});
  const HudSnapshot ranging =
      HudOf({TrendDirection::None, TrendDirection::None, TrendDirection::Bullish});
  BollingerSettings settings;
  const Computed shut = Compute(candles, settings, trending);
  EXPECT_TRUE(shut.Closed->IsEmpty());
  EXPECT_TRUE(shut.Live->IsEmpty());
  EXPECT_FALSE(Compute(candles, settings, ranging).Closed->IsEmpty());
  // A chart without a HUD must still show its bands, so a missing HUD leaves the gate open.
  const Computed without_hud = Compute(candles, settings);
  EXPECT_FALSE(without_hud.Closed->IsEmpty());
  EXPECT_FALSE(without_hud.Live->IsEmpty());
  settings.OnlyWhenRanging = false;
  EXPECT_FALSE(Compute(candles, settings, trending).Live->IsEmpty());
}

// A window of one close has no deviation, which would lay both bands on the closes. The settings
// keep the 1; the limit takes effect in the computation.
TEST(BollingerIndicatorTest, APeriodBelowTwoActsAsTwo) {
  const auto candles = CandlesClosingAt({1, 3, 2, 6, 0});
  BollingerSettings one;
  one.Period = 1;
  BollingerSettings two;
  two.Period = 2;
  EXPECT_EQ(*Compute(candles, one).Closed, *Compute(candles, two).Closed);
  // closes 3 and 2: mean 2.5, deviation 0.5
  EXPECT_EQ(Compute(candles, two).Closed->Segments[0].EndPrice, 3.5);
}

}  // namespace
}  // namespace vc::core
