/*
 * Covers the two steps that bring oscillator values to the chart. Series turns one value per
 * candle into points at the candles' open times, and Collect joins the closed and live overlays of
 * each indicator into one list of panels. The closed panel is the base; live points are added
 * after its last point and never replace one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CloseCandles.h"
#include "core/indicators/OscillatorBuild.h"
#include "core/indicators/OscillatorPanels.h"

namespace vc::core {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The width is left at its default, so whole series can be compared with ones built here.
PanelSeries SeriesOf(std::vector<PanelPoint> points) {
  return PanelSeries{.Name = "RSI", .Color = "#ffb084f5", .Points = std::move(points)};
}

OverlayPtr PanelWith(std::string title, std::vector<PanelSeries> series) {
  return OverlayBuilder()
      .Add(OscillatorPanel{.Title = std::move(title),
                           .Minimum = 0,
                           .Maximum = 100,
                           .Guides = {50},
                           .Series = std::move(series)})
      .Build();
}

TEST(OscillatorPanelsTest, SeriesKeepsTheNonNanValuesOfTheRangeAtOpenTimes) {
  const auto candles = CandlesClosingAt({0, 0, 0, 0});
  const std::vector values = {1.0, kNan, 3.0, 4.0};
  // The range reaches past both ends and is cut to the candles 0 to 3. Candle 1 is NaN and gets no
  // point, which leaves a gap in the times between 0 and 120.
  const PanelSeries series = OscillatorBuild::Series("x", "#ff000000", candles, values, -5, 9, 2);
  EXPECT_EQ(series, (PanelSeries{"x", "#ff000000", {{0, 1}, {120, 3}, {180, 4}}, 2, false, ""}));
  // The end index is included: candle 1 is NaN and candle 2 gives the point.
  EXPECT_EQ(OscillatorBuild::Series("x", "", candles, values, 1, 2, 1.5).Points,
            (std::vector<PanelPoint>{{120, 3}}));
}

TEST(OscillatorPanelsTest, CollectAppendsOnlyLivePointsAfterTheLastClosedOne) {
  // Both parts have a point at 60. The closed 45 stays and the live 46 is dropped, while 120 is
  // new and is appended. The differing titles show that panels are not matched by title, and that
  // the closed title wins.
  const IndicatorOverlay rsi{"rsi", PanelWith("RSI 14", {SeriesOf({{0, 40}, {60, 45}})}),
                             PanelWith("ignored", {SeriesOf({{60, 46}, {120, 52}})})};
  const auto panels = OscillatorPanels::Collect({rsi});
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].Title, "RSI 14");
  EXPECT_EQ(panels[0].Series[0], SeriesOf({{0, 40}, {60, 45}, {120, 52}}));
}

TEST(OscillatorPanelsTest, AnEmptyClosedSeriesTakesTheLivePoint) {
  const IndicatorOverlay rsi{"rsi", PanelWith("RSI 14", {SeriesOf({})}),
                             PanelWith("RSI 14", {SeriesOf({{120, 52}})})};
  // Without a closed point there is no last time to compare with, so the live point is taken as it
  // is.
  EXPECT_EQ(OscillatorPanels::Collect({rsi})[0].Series[0], SeriesOf({{120, 52}}));
}

TEST(OscillatorPanelsTest, PanelsWithoutALiveCounterpartPassUnchangedAndOverlaysWithoutNone) {
  const OverlayPtr closed = PanelWith("MACD 12,26,9", {SeriesOf({{0, 1}})});
  // The first entry has a segment but no panel and adds nothing. The other two lack a live panel
  // or have one without points.
  const std::vector<IndicatorOverlay> overlays = {
      {"sma", OverlayBuilder().Add(Segment{}).Build(), Overlay::Empty()},
      {"macd", closed, Overlay::Empty()},
      {"rsi", closed, PanelWith("RSI", {SeriesOf({})})},
  };
  const auto panels = OscillatorPanels::Collect(overlays);
  // Stops the test before the indexing below if the count is off.
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(panels[0], closed->Panels[0]);
  EXPECT_EQ(panels[1], closed->Panels[0]);
}

}  // namespace
}  // namespace vc::core
