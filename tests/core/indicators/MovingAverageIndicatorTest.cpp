/*
 * Checks the moving average indicators of the catalog: settings for further instances, the period
 * in the description, and the segments drawn. Compute runs the closed and the live pass over the
 * same candles, where the last candle is still forming. The closed pass leaves that candle out and
 * the live pass draws just the step leading to it, so the expected segment counts depend on this
 * split.
 */
#include <gtest/gtest.h>

#include "CloseCandles.h"
#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/MovingAverageIndicator.h"
#include "core/marketdata/Instrument.h"

namespace vc::core {
namespace {

const Instrument& Es() { return *Instruments::Get("ES"); }

// The indicator's overlays over these candles, the last one forming.
struct Computed {
  // Covers the candles before the forming one.
  OverlayPtr Closed;
  // Covers the step from the last closed candle to the forming one.
  OverlayPtr Live;
};
// Both passes share one input and one settings object, so differences between them come from the
// pass alone.
Computed Compute(std::string_view key, const std::vector<FootprintCandle>& candles,
                 const MovingAverageSettings& settings) {
  const Indicator& indicator = *IndicatorCatalog::All().Find(key);
  const IndicatorInput input(candles, Es(), Timeframes::M1);
  const auto typed = IndicatorSettings::Of(settings);
  return {indicator.ComputeClosed(input, typed), indicator.ComputeLive(input, typed)};
}

TEST(MovingAverageIndicatorTest, FurtherInstancesCycleThroughTheExtraPeriodsAndColours) {
  const Indicator& sma = *IndicatorCatalog::All().Find("sma");
  // The first instance gets the plain defaults; the extra periods and colours begin with the
  // second.
  EXPECT_EQ(*sma.NewInstanceSettings(1).As<MovingAverageSettings>(), MovingAverageSettings{});
  // Four extra pairs repeat from instance 2 on, so instance 6 gets the same as instance 2: (6 - 2)
  // % 4 = 0.
  const struct {
    int Instance;
    int32_t Period;
    const char* Color;
  } cases[] = {{2, 50, "#fff2cc60"},
               {3, 200, "#ffa371f7"},
               {4, 100, "#ff39c5cf"},
               {5, 10, "#ffdb6d28"},
               {6, 50, "#fff2cc60"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Instance);
    MovingAverageSettings expected;
    expected.Period = c.Period;
    // With colouring by direction on, the instance's own colour would not show and the lines could
    // not be told apart.
    expected.ColorByDirection = false;
    expected.Color = c.Color;
    EXPECT_EQ(*sma.NewInstanceSettings(c.Instance).As<MovingAverageSettings>(), expected);
  }
}

TEST(MovingAverageIndicatorTest, DescribeShowsThePeriod) {
  const Indicator& ema = *IndicatorCatalog::All().Find("ema");
  EXPECT_EQ(ema.Describe(ema.DefaultSettings()), "(20)");
  // Settings of another type give an empty description here and no exception.
  EXPECT_EQ(ema.Describe(IndicatorCatalog::All().Find("rsi")->DefaultSettings()), "");
}

TEST(MovingAverageIndicatorTest, PeriodsOfOneOrLessDrawTheClosesColouredByDirection) {
  // closes 1, 2, 2, 1 and a forming candle at 5
  const auto candles = CandlesClosingAt({1, 2, 2, 1, 5});
  // A period of 1 averages a single close, and 0 and -3 must behave the same way.
  for (const int32_t period : {1, 0, -3}) {
    SCOPED_TRACE(period);
    MovingAverageSettings settings;
    settings.Period = period;
    const Computed computed = Compute("sma", candles, settings);
    const auto& segments = computed.Closed->Segments;
    // Four closed candles give four values and so three segments; the close at 5 is not among
    // them.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0], (Segment{0, 1, 60, 2, "#ff2f81f7", 2, false, ""}));
    EXPECT_EQ(segments[1].Color, "#ff2f81f7");  // a flat step counts as rising
    // The step from 2 down to 1 takes the falling colour.
    EXPECT_EQ(segments[2].Color, "#ffe5534b");
    ASSERT_EQ(computed.Live->Segments.size(), 1u);
    // Joins the last closed value, 1 at time 180, to the forming close, 5 at time 240.
    EXPECT_EQ(computed.Live->Segments[0], (Segment{180, 1, 240, 5, "#ff2f81f7", 2, false, ""}));
  }
}

TEST(MovingAverageIndicatorTest, WithoutColourByDirectionEveryStepHasTheFixedColour) {
  MovingAverageSettings settings;
  settings.Period = 2;
  settings.ColorByDirection = false;
  settings.LineWidth = 3;
  const Computed computed = Compute("ema", CandlesClosingAt({4, 3, 2, 1, 0}), settings);
  // With period 2 the first value falls on the second of four closed candles, which leaves three
  // values and two segments.
  ASSERT_EQ(computed.Closed->Segments.size(), 2u);
  for (const Segment& segment : computed.Closed->Segments) {
    EXPECT_EQ(segment.Color, "#ffe6edf3");
    EXPECT_EQ(segment.Width, 3);
  }
}

TEST(MovingAverageIndicatorTest, ShortHistoriesDrawNothing) {
  MovingAverageSettings settings;
  settings.Period = 3;
  for (const char* key : {"sma", "ema"}) {
    SCOPED_TRACE(key);
    // three closed candles: one value, no segment
    EXPECT_TRUE(Compute(key, CandlesClosingAt({1, 2, 3, 4}), settings).Closed->IsEmpty());
    const Computed alone = Compute(key, CandlesClosingAt({1}), settings);
    EXPECT_TRUE(alone.Closed->IsEmpty());
    // A single candle has no earlier value to draw from, so the live overlay is empty too.
    EXPECT_EQ(alone.Live, Overlay::Empty());
  }
  settings.Period = 1;
  // The smallest case that draws: two closed candles at period 1 give two values and one segment.
  EXPECT_EQ(Compute("sma", CandlesClosingAt({1, 2, 3}), settings).Closed->Segments.size(), 1u);
}

}  // namespace
}  // namespace vc::core
