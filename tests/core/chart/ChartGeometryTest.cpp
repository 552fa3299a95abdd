#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/chart/ChartGeometry.h"
#include "core/chart/Crosshair.h"
#include "core/chart/ZoomDetail.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

using test::CandleBar;
using test::MakeCandles;
using test::MakeFlatCandles;

ChartView ViewAt(double zoom, double scroll = 0) {
  ChartView view;
  view.Zoom = zoom;
  view.ScrollCandles = scroll;
  return view;
}

TEST(ChartViewTest, NewChartDefaultsAndValueEquality) {
  const ChartView view;
  EXPECT_EQ(view.Zoom, ChartGeometry::DefaultZoom);
  EXPECT_EQ(ToString(view),
            "ChartView { Zoom = 1.2, ScrollCandles = 0, VerticalOffsetTicks = 0, "
            "ShowContractNumbers = True, AutoFit = True, VerticalScale = 1, AutoZoom = False, "
            "NumbersMinZoom = 0.5, ShowBarStats = True, ShowVolumePanel = True, ShowHud = True }");
  ChartView other = view;
  other.VerticalScale = std::nan("");
  ChartView same_nan = other;
  EXPECT_EQ(other, same_nan);
  EXPECT_NE(other, view);
}

TEST(ChartGeometryTest, ZoomGivesPitchWidthAndBody) {
  struct Case {
    double zoom;
    bool footprint;
    double pitch;
    double column;
    double body;
  };
  const Case cases[] = {
      {0.26, true, 10.4, 10.4 - 0.52, 7.28},  // threshold: the plain-candle pitch, with cells
      {0.25, false, 10, 7, 7},                // plain candles: 0.7 of the pitch
      // 26.5 rounds to the even 26: cells, and the pitch blends on from the threshold.
      {0.265, true, 10.4 + 46.6 * 0.005 / 0.24, 10.4 + 46.6 * 0.005 / 0.24 - 0.53, 7.28},
      {0.255, true, 10.4, 10.4 - 0.51, 7.28},  // 25.5 rounds up to the even 26: cells
      {0.254, false, 10.16, 10.16 * 0.7, 10.16 * 0.7},
      {0.38, true, 33.7, 33.7 - 0.76, 7.28},  // half way between 10.4 and 57
      {0.5, true, 57, 56, 7.28},
      {1, true, 114, 112, 10},
      {3, true, 342, 336, 30},
      {0.01, false, 0.4, 2, 2},  // never narrower than 2 px
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    EXPECT_EQ(ZoomDetail::ShowsFootprint(c.zoom), c.footprint);
    EXPECT_NEAR(ChartGeometry::ColumnPitch(c.zoom), c.pitch, 1e-9);
    EXPECT_NEAR(ChartGeometry::ColumnWidth(c.zoom), c.column, 1e-9);
    EXPECT_NEAR(ChartGeometry::BodyWidth(c.zoom), c.body, 1e-9);
  }
  // Continuous at the upper end of the blend.
  EXPECT_NEAR(ChartGeometry::ColumnPitch(0.4999999), 57, 1e-4);
}

TEST(ChartGeometryTest, NumbersNeedTheirMinimumZoom) {
  EXPECT_TRUE(ZoomDetail::ShowsNumbers(0.5, 0.5));
  EXPECT_FALSE(ZoomDetail::ShowsNumbers(0.49, 0.5));
  EXPECT_TRUE(ZoomDetail::ShowsNumbers(0.496, 0.5));  // rounds to 0.5
  EXPECT_TRUE(ZoomDetail::ShowsNumbers(0.8, 0.795));  // 79.5 rounds to the even 80
}

TEST(ChartGeometryTest, PanelHeights) {
  EXPECT_EQ(ChartGeometry::VolumePanelHeight(100), 32);
  EXPECT_NEAR(ChartGeometry::VolumePanelHeight(400), 56, 1e-9);
  EXPECT_EQ(ChartGeometry::VolumePanelHeight(1000), 80);
  EXPECT_EQ(ChartGeometry::OscillatorHeight(800, 0), 0);
  EXPECT_EQ(ChartGeometry::OscillatorHeight(800, -1), 0);
  EXPECT_NEAR(ChartGeometry::OscillatorHeight(800, 1), 120, 1e-9);
  EXPECT_NEAR(ChartGeometry::OscillatorHeight(800, 2), 240, 1e-9);
  EXPECT_EQ(ChartGeometry::OscillatorHeight(800, 4), 400);  // at most half the control
  EXPECT_EQ(ChartGeometry::OscillatorHeight(300, 1), 70);
  EXPECT_EQ(ChartGeometry::OscillatorHeight(1000, 1), 140);
}

TEST(ChartGeometryTest, ColumnsFitLeftOfThePriceAxis) {
  EXPECT_EQ(ChartGeometry::ColumnsThatFit(1200, 1), 9);  // 1122 / 114 = 9.8
  EXPECT_EQ(ChartGeometry::RightFlushInset(1200, 1), 96);
  EXPECT_EQ(ChartGeometry::ColumnsThatFit(50, 1), 1);  // always at least one
  EXPECT_EQ(ChartGeometry::RightFlushInset(50, 1), 0);
  EXPECT_EQ(ChartGeometry::ColumnsThatFit(1e12, 0.01), INT32_MAX);
}

TEST(ChartGeometryTest, VisibleWindowAndScrollClamps) {
  struct Case {
    double scroll;
    CandleWindow window;
  };
  const Case cases[] = {
      {0, {491, 500, 0}},    // the newest nine candles
      {495, {0, 5, 4}},      // scrolled into the past: four empty columns in front
      {-20, {499, 500, 0}},  // clamped to -8: the newest candle in the leftmost column
      {-8, {499, 500, 0}},
      {1000, {0, 1, 8}},     // clamped to 499: the oldest candle in the rightmost column
      {2.7, {489, 498, 0}},  // a fractional scroll moves by whole candles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll);
    EXPECT_EQ(ChartGeometry::VisibleWindow(500, 1200, ViewAt(1, c.scroll)), c.window);
  }
  EXPECT_EQ(ChartGeometry::ClampScroll(-20, 500, 1200, 1), -8);
  EXPECT_EQ(ChartGeometry::ClampScroll(1000, 500, 1200, 1), 499);
  EXPECT_EQ(ChartGeometry::ClampScroll(3.5, 500, 1200, 1), 3.5);
  EXPECT_EQ(ChartGeometry::ClampScroll(5, 0, 1200, 1), 0);
  EXPECT_EQ(ChartGeometry::FurthestPast(500), 499);
  EXPECT_EQ(ChartGeometry::FurthestPast(0), 0);
  EXPECT_EQ(ChartGeometry::VisibleRange(500, 1200, ViewAt(1, 495)), std::make_pair(0, 5));
  // No candles: an empty window.
  const CandleWindow none = ChartGeometry::VisibleWindow(0, 1200, ViewAt(1));
  EXPECT_GE(none.Start, none.End);
}

TEST(ChartGeometryTest, ZoomToFitFindsTheLargestZoomThatFits) {
  const double zoom = ChartGeometry::ZoomToFit(10, 1218);  // 114 px per candle: zoom 1
  EXPECT_LE(zoom, 1);
  EXPECT_NEAR(zoom, 1, 1e-9);
  EXPECT_LE(ChartGeometry::ColumnPitch(zoom), 114);
  EXPECT_EQ(ChartGeometry::ZoomToFit(1, 2000), 3);
  EXPECT_EQ(ChartGeometry::ZoomToFit(0, 2000), 3);  // no candles count as one
  EXPECT_EQ(ChartGeometry::ZoomToFit(10000, 1000), 0.01);
  // Between the candle-only and footprint pitches the blend is inverted too.
  const double blended = ChartGeometry::ZoomToFit(10, 78 + 337);  // 33.7 px per candle
  EXPECT_NEAR(blended, 0.38, 1e-9);
}

TEST(ChartGeometryTest, ScrollKeepingPointerKeepsTheCandleUnderThePointer) {
  // Three columns left of the axis lies candle 497; at zoom 0.5 it is six columns left.
  const double pointer_x = 1122 - 3 * 114;
  EXPECT_EQ(ChartGeometry::ScrollKeepingPointer(500, 1200, ViewAt(1), 0.5, pointer_x), -3);
  // Zooming back in returns to the newest candle at the right edge.
  EXPECT_EQ(ChartGeometry::ScrollKeepingPointer(500, 1200, ViewAt(0.5, -3), 1, pointer_x), 0);
  // The pointer on the axis keeps the scroll.
  EXPECT_EQ(ChartGeometry::ScrollKeepingPointer(500, 1200, ViewAt(1, 40), 2, 1122), 40);
  // The result is clamped for the new zoom: zooming in at the left edge of the oldest candle
  // would scroll past it.
  EXPECT_EQ(ChartGeometry::ScrollKeepingPointer(500, 1200, ViewAt(1, 499), 3, 0), 499);
}

TEST(ChartGeometryTest, NoLayoutForDegenerateSizesOrNoCandles) {
  const CandleList candles = MakeFlatCandles(5, 0, 60, 100);
  std::optional<double> followed;
  const ChartView view;
  EXPECT_FALSE(ChartGeometry::Compute(candles, 0.25, 78, 600, view, followed, 0));
  EXPECT_FALSE(ChartGeometry::Compute(candles, 0.25, 40, 600, view, followed, 0));
  EXPECT_FALSE(ChartGeometry::Compute(candles, 0.25, 800, 0, view, followed, 0));
  EXPECT_FALSE(ChartGeometry::Compute(candles, 0.25, 800, -5, view, followed, 0));
  EXPECT_FALSE(ChartGeometry::Compute(candles, 0, 800, 600, view, followed, 0));
  EXPECT_FALSE(ChartGeometry::Compute(CandleList::Empty(), 0.25, 800, 600, view, followed, 0));
  EXPECT_FALSE(followed.has_value());
  EXPECT_TRUE(ChartGeometry::Compute(candles, 0.25, 79, 1, view, followed, 0));
}

TEST(ChartGeometryTest, FiveHundredCandlesInTwelveHundredPixels) {
  const CandleList candles = MakeFlatCandles(500, 0, 60, 100);
  std::optional<double> followed;
  const auto layout = ChartGeometry::Compute(candles, 0.25, 1200, 800, ViewAt(1), followed, 0);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->StartIndex, 491);
  EXPECT_EQ(layout->EndIndex, 500);
  EXPECT_EQ(layout->VisibleCount(), 9);
  EXPECT_EQ(layout->LeftInset, 96);
  EXPECT_EQ(layout->LeftPadColumns, 0);
  EXPECT_EQ(layout->ColumnPitch, 114);
  EXPECT_EQ(layout->ColumnWidth, 112);
  EXPECT_EQ(layout->BodyWidth, 10);
  EXPECT_EQ(layout->AxisLeft, 1122);
  EXPECT_EQ(layout->Width, 1200);
  EXPECT_EQ(layout->Height, 800);
  EXPECT_TRUE(layout->ShowFootprint);
  EXPECT_TRUE(layout->ShowNumbers);
  // The last column ends flush at the price axis.
  EXPECT_EQ(layout->ColumnLeft(499) + layout->ColumnPitch, 1122);

  const auto past = ChartGeometry::Compute(candles, 0.25, 1200, 800, ViewAt(1, 495), followed, 0);
  ASSERT_TRUE(past);
  EXPECT_EQ(past->StartIndex, 0);
  EXPECT_EQ(past->EndIndex, 5);
  EXPECT_EQ(past->LeftPadColumns, 4);
  EXPECT_EQ(past->ColumnLeft(0), 96 + 4 * 114);
}

TEST(ChartGeometryTest, PanelsShareTheHeightBelowThePlot) {
  const CandleList candles = MakeFlatCandles(3, 0, 60, 100);
  std::optional<double> followed;
  ChartView view;
  const auto layout = ChartGeometry::Compute(candles, 0.25, 1000, 800, view, followed, 2);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->VolumeHeight, 80);
  EXPECT_NEAR(layout->OscillatorHeight, 240, 1e-9);
  EXPECT_EQ(layout->OscillatorPanels, 2);
  EXPECT_NEAR(layout->OscillatorPanelHeight(), 120, 1e-9);
  EXPECT_NEAR(layout->PlotHeight, 800 - 26 - 34 - 80 - 240, 1e-9);
  EXPECT_NEAR(layout->VolumeTop(), 660, 1e-9);

  // A small control: the plot keeps at least one pixel.
  const auto tiny = ChartGeometry::Compute(candles, 0.25, 1000, 100, view, followed, 1);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->VolumeHeight, 32);
  EXPECT_EQ(tiny->OscillatorHeight, 50);
  EXPECT_EQ(tiny->PlotHeight, 1);

  view.ShowVolumePanel = false;
  const auto bare = ChartGeometry::Compute(candles, 0.25, 1000, 800, view, followed, 0);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->VolumeHeight, 0);
  EXPECT_EQ(bare->OscillatorHeight, 0);
  EXPECT_EQ(bare->OscillatorPanels, 0);
  EXPECT_EQ(bare->OscillatorPanelHeight(), 0);
  EXPECT_EQ(bare->PlotHeight, 740);
}

TEST(ChartGeometryTest, AutoFitFillsNineTenthsOfThePlot) {
  // A visible range of 40 ticks (100.25 … 110) in a 600-pixel plot at zoom 1.
  const CandleList candles =
      MakeCandles({{0, 101, 110, 100.25, 105}, {60, 105, 108, 102, 107}}, 0.25);
  ChartView view = ViewAt(1);
  view.ShowVolumePanel = false;
  std::optional<double> followed;
  const auto layout = ChartGeometry::Compute(candles, 0.25, 1000, 660, view, followed, 0);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->PlotHeight, 600);
  EXPECT_NEAR(layout->RowHeight, 13.5, 1e-9);  // scale 600 x 0.9 / 40 / 15 = 0.9
  // 44 rows centred on 105.125: the top row is 105.125 + 22 ticks, halves up.
  EXPECT_EQ(layout->HighestTicks, 443);
  EXPECT_EQ(layout->LowestTicks, 400);
  ASSERT_TRUE(followed);
  EXPECT_EQ(*followed, 105.125);
  EXPECT_EQ(layout->TicksToTop(443), 0);
  EXPECT_NEAR(layout->PriceToTop(110), 3 * 13.5, 1e-9);
}

TEST(ChartGeometryTest, TallCandlesFollowTheLastPriceOnlyOutsideTheCentralBand) {
  // One candle of 81 ticks in 40 rows of 15 px; the band is 0.3 x 40 = 12 ticks each side.
  ChartView view = ViewAt(1);
  view.AutoFit = false;
  view.ShowVolumePanel = false;
  std::optional<double> followed;
  for (int k = 0; k <= 20; ++k) {
    SCOPED_TRACE(k);
    const double close = 110 + 0.25 * k;
    const CandleList candles = MakeCandles({{0, 100, 120, 100, close}}, 0.25);
    const auto layout = ChartGeometry::Compute(candles, 0.25, 1000, 660, view, followed, 0);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->RowHeight, 15);
    EXPECT_EQ(layout->HighestTicks - layout->LowestTicks + 1, 40);
    // The first frame centres on 110 (top 115 = 460 ticks); the top stays until the last price
    // leaves the band, then moves one tick per tick.
    EXPECT_EQ(layout->HighestTicks, 460 + std::max(0, k - 12));
  }

  // A vertical offset freezes the followed price and shifts the view.
  view.VerticalOffsetTicks = 4;
  const double frozen = *followed;
  const CandleList far = MakeCandles({{0, 100, 120, 100, 119}}, 0.25);
  const auto shifted = ChartGeometry::Compute(far, 0.25, 1000, 660, view, followed, 0);
  ASSERT_TRUE(shifted);
  EXPECT_EQ(*followed, frozen);
  EXPECT_EQ(shifted->HighestTicks, PriceMath::PriceToTicks(frozen, 0.25) + 4 + 20);
}

TEST(ChartGeometryTest, VerticalOffsetKeepingPointerKeepsThePriceUnderThePointer) {
  const CandleList candles = MakeCandles({{0, 100, 110, 100, 105}}, 0.25);  // 41 ticks
  ChartView view = ViewAt(1);
  view.AutoFit = false;
  view.ShowVolumePanel = false;
  view.VerticalScale = 0.5;  // rows of 7.5 px: 80 rows, the candle fits
  std::optional<double> followed;
  const auto before = ChartGeometry::Compute(candles, 0.25, 1000, 660, view, followed, 0);
  ASSERT_TRUE(before);
  // Row centre 420 ticks, pointer price 460 - 150 / 7.5 = 440; with rows of 11.25 px there are
  // 53 rows: 440 + 150 / 11.25 - 26 - 420.
  EXPECT_NEAR(ChartGeometry::VerticalOffsetKeepingPointer(*before, 0, 11.25, 150), 22.0 / 3, 1e-12);
  for (double pointer_y : {0.0, 150.0, 333.0, 599.0}) {
    SCOPED_TRACE(pointer_y);
    ChartView after_view = view;
    after_view.VerticalScale = 0.75;
    after_view.VerticalOffsetTicks =
        ChartGeometry::VerticalOffsetKeepingPointer(*before, 0, 11.25, pointer_y);
    const auto after = ChartGeometry::Compute(candles, 0.25, 1000, 660, after_view, followed, 0);
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->RowHeight, 11.25, 1e-12);
    // The top row snaps to a whole tick, so the price under the pointer stays within half a tick.
    const double price_before = before->HighestTicks - pointer_y / before->RowHeight;
    const double price_after = after->HighestTicks - pointer_y / after->RowHeight;
    EXPECT_LE(std::fabs(price_after - price_before), 0.5);
  }
}

}  // namespace
}  // namespace vc::core
