#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <memory>
#include <vector>

#include "render/RangeBoxes.h"
#include "render/overlays/OverlayCanvas.h"

namespace vc::render {
namespace {

using test::InkIn;
using test::IsBackground;
using test::Near;
using test::OnBackground;
using test::OverlayCanvas;
using test::PixelsNear;

// A range over candles first … last with rows 5 … 20 below the top (POC 10, VAH 5, VAL 15).
core::RangeProfileView RangeOver(const OverlayCanvas& canvas, int32_t first, int32_t last,
                                 double peak_volume = 100) {
  const int32_t top = canvas.Layout.HighestTicks;
  core::RangeProfileResult result;
  result.Profile.HighTicks = top - 5;
  result.Profile.LowTicks = top - 20;
  result.Profile.PocTicks = top - 10;
  result.Profile.VahTicks = top - 8;
  result.Profile.ValTicks = top - 15;
  result.Volume = std::make_shared<const std::map<int32_t, double>>(
      std::map<int32_t, double>{{top - 10, peak_volume}, {top - 18, peak_volume / 2}});
  result.SinglePrints = std::make_shared<const std::vector<core::MarkedSinglePrint>>();
  result.Vwap = std::make_shared<const std::vector<std::pair<double, double>>>();
  result.FirstCandleTime = OverlayCanvas::OpenOf(first);
  result.LastCandleTime = OverlayCanvas::OpenOf(last);
  return {core::ProfileRange{result.FirstCandleTime, result.LastCandleTime + 300, false}, result};
}

QImage DrawRanges(OverlayCanvas& canvas, std::vector<core::RangeProfileView> views) {
  canvas.Snapshot.RangeProfiles = std::move(views);
  return canvas.Draw(
      [&](QPainter& p) { canvas.Renderer.DrawRangeProfiles(p, canvas.Snapshot, canvas.Layout); });
}

TEST(RangeBoxTest, TheCloseButtonStaysInsideTheBoxAndTheVisiblePriceArea) {
  core::FootprintLayout layout;
  layout.AxisLeft = 400;
  layout.PlotHeight = 300;
  struct Case {
    RangeRect Box;
    float X;
    float Y;
  };
  const Case cases[] = {
      {{100, 50, 200, 120}, 178, 98},   // 4 px inside the bottom-right corner
      {{100, 50, 448, 120}, 378, 98},   // under the price axis: AxisLeft - 22
      {{100, 50, 200, 350}, 178, 278},  // below the plot
      {{-80, 50, 8, 120}, 4, 98},       // starting off the chart: 4 px from its left edge
      {{100, -90, 110, -10}, 104, 4},   // above the plot: 4 px below its top
  };
  for (const Case& c : cases) {
    const RangeRect button = RangeCloseBox(c.Box, layout);
    EXPECT_EQ(button, (RangeRect{c.X, c.Y, c.X + 18, c.Y + 18}))
        << c.Box.Left << " " << c.Box.Right;
  }
}

TEST(RangeProfileRenderTest, ARangeFromBeforeTheCandlesDrawsItsBarsFromTheOffScreenEdge) {
  OverlayCanvas canvas;
  const core::RangeProfileView view = RangeOver(canvas, 0, 9);
  const RangeRect box = RangeBox(view.Result, canvas.Projection(), canvas.Layout);
  EXPECT_EQ(box, (RangeRect{-80, 50, 288, 210}));
  const QImage image = DrawRanges(canvas, {view});
  // The POC row's bar is 220 px long from x = -80; rows 10 (y 100 … 109) lie in the value area.
  const QRgb bar = image.pixel(50, 103);
  EXPECT_FALSE(Near(bar, OnBackground(ChartPalette::RangeBoxFill)));
  EXPECT_EQ(image.pixel(0, 103), bar);
  EXPECT_EQ(image.pixel(139, 103), bar);
  EXPECT_NE(image.pixel(141, 103), bar);
  // The close button sits 4 px inside the bottom-right corner: (266, 188).
  EXPECT_GT(PixelsNear(image, QRect(268, 190, 14, 14), 0xFFFFFFFF, 120), 0);
  EXPECT_GT(PixelsNear(image, QRect(270, 189, 8, 2), 0xFFB03838, 60), 0);
}

TEST(RangeProfileRenderTest, APeakOfZeroDrawsTheBoxAndLevelsButNoBars) {
  OverlayCanvas canvas;
  const QImage image = DrawRanges(canvas, {RangeOver(canvas, 3, 9, 0)});
  // Box from 40 to 288; the would-be bar rows hold only the box fill.
  const QRgb fill = image.pixel(60, 183);
  EXPECT_TRUE(Near(fill, vc::test::Blend(ChartPalette::RangeBoxFill, ChartPalette::Background)));
  EXPECT_EQ(image.pixel(42, 183), fill);
  EXPECT_EQ(image.pixel(42, 103), fill);
}

TEST(RangeProfileRenderTest, ThePocIsTwoPixelsTheValueAreaOneAndLabelsEndFourPixelsInside) {
  OverlayCanvas canvas;
  const QImage image = DrawRanges(canvas, {RangeOver(canvas, 3, 9)});
  const auto rows_of = [&](QRgb color) {
    return PixelsNear(image, QRect(150, 50, 1, 160), color, 10);
  };
  EXPECT_EQ(rows_of(ChartPalette::RangePointOfControl), 2);
  EXPECT_EQ(rows_of(ChartPalette::RangeValueArea), 2);  // VAH and VAL, one row each
  // Right edge at 288: each label's ink ends within a few pixels left of 284.
  for (const int y : {105, 85, 155}) {
    const QRect label_rows(200, y - 14, 100, 11);
    int rightmost = -1;
    for (int x = label_rows.left(); x <= label_rows.right(); ++x) {
      for (int row = label_rows.top(); row <= label_rows.bottom(); ++row) {
        if (vc::test::ColorDistance(image.pixel(x, row),
                                    y == 105 ? ChartPalette::RangePointOfControl
                                             : ChartPalette::RangeValueArea) < 120) {
          rightmost = x;
        }
      }
    }
    EXPECT_GE(rightmost, 280) << y;
    EXPECT_LT(rightmost, 284) << y;
  }
}

// The leftmost pixel of the POC label's colour left of the box's right edge.
int PocLabelLeft(const QImage& image) {
  for (int x = 100; x < 288; ++x) {
    for (int y = 88; y < 101; ++y) {
      if (vc::test::ColorDistance(image.pixel(x, y), ChartPalette::RangePointOfControl) < 120) {
        return x;
      }
    }
  }
  return -1;
}

TEST(RangeProfileRenderTest, PricesCarryTheDecimalsOfTheTick) {
  OverlayCanvas quarter;
  const int with_decimals = PocLabelLeft(DrawRanges(quarter, {RangeOver(quarter, 3, 9)}));
  OverlayCanvas whole;
  whole.Layout.TickSize = 1;  // "POC 4020" against "POC 1005.00"
  const int without = PocLabelLeft(DrawRanges(whole, {RangeOver(whole, 3, 9)}));
  ASSERT_GT(with_decimals, 0);
  EXPECT_GT(without - with_decimals, 10);
}

TEST(RangeProfileRenderTest, ASinglePrintBandIsLabelledFromTwelvePixels) {
  for (const double row : {11.0, 12.0}) {
    OverlayCanvas canvas;
    canvas.Layout.RowHeight = row;
    const int32_t ticks = canvas.Layout.HighestTicks - 10;
    const core::MarkedSinglePrint print{core::SinglePrintZone{ticks, ticks}, true};
    const RangeRect rect{20, 0, 300, 300};
    const QImage image = canvas.Draw(
        [&](QPainter& p) { canvas.Renderer.DrawRangeSinglePrint(p, print, rect, canvas.Layout); });
    const int top = static_cast<int>(10 * row);
    // Inside the border, rows other than the fill appear only where the text is.
    const QRgb fill = image.pixel(290, top + static_cast<int>(row) / 2);
    const int text =
        vc::test::CountPixels(image, QRect(24, top + 2, 120, static_cast<int>(row) - 4),
                              [&](QRgb p) { return p != fill; });
    EXPECT_EQ(text > 0, row >= 12) << row;
  }
}

TEST(PendingRangeRenderTest, TheBandCollapsesWithoutPointerAndFollowsAPointerLeftOfTheStart) {
  OverlayCanvas canvas;
  const auto draw = [&](const PendingRange& pending) {
    return canvas.Draw([&](QPainter& p) {
      canvas.Renderer.DrawPendingRange(p, canvas.Snapshot, canvas.Layout, &pending);
    });
  };
  // Candle 5's column starts at x = 120.
  const QImage collapsed = draw(PendingRange{OverlayCanvas::OpenOf(5), std::nullopt});
  EXPECT_EQ(InkIn(collapsed, QRect(60, 100, 59, 150)), 0);
  EXPECT_EQ(InkIn(collapsed, QRect(122, 100, 100, 150)), 0);
  EXPECT_GT(InkIn(collapsed, QRect(119, 100, 3, 150)), 0);

  const QImage left = draw(PendingRange{OverlayCanvas::OpenOf(5), 60.0});
  EXPECT_TRUE(Near(left.pixel(90, 150), OnBackground(ChartPalette::RangeBoxFill)));
  EXPECT_EQ(InkIn(left, QRect(122, 100, 100, 150)), 0);
  // The instruction stays at the start: x = 126, baseline 16, in both.
  for (const QImage* image : {&collapsed, &left}) {
    EXPECT_GT(PixelsNear(*image, QRect(126, 4, 150, 14), ChartPalette::Text, 60), 0);
    EXPECT_EQ(PixelsNear(*image, QRect(62, 4, 56, 14), ChartPalette::Text, 60), 0);
  }
}

}  // namespace
}  // namespace vc::render
