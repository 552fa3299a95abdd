/*
 * Paints gamma levels, the strike profile and the info box onto a small canvas and probes single
 * pixels, and tests two label helpers by their return values. WallsOnly and Walls switch on few
 * parts, so that ink at a probe can be traced to one of them. Layout changes must come before the
 * draw. Expected positions derive from ticks, 10 px rows and measured fonts, so a change to the
 * canvas geometry moves the numbers here.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/options/GammaOverlay.h"
#include "render/DrawingStrokes.h"
#include "render/GammaLabels.h"
#include "render/overlays/OverlayCanvas.h"

namespace vc::render {
namespace {

using test::InkIn;
using test::OverlayCanvas;
using test::PixelsNear;

constexpr QRgb LabelBox = 0xAA121212;
constexpr QRgb Calls = 0xFF26A69A;
constexpr QRgb Puts = 0xFFEF5350;
// Equal to OverlayCanvas::FirstOpen and handed to the renderer as its clock, so the image does not
// depend on when the test runs.
constexpr double Now = 1'736'949'600;

// Settings with only the call and put walls, a manual basis and nothing else on.
core::GammaLevelsSettings WallsOnly(double basis) {
  core::GammaLevelsSettings settings;
  settings.ShowAbsoluteGamma = false;
  settings.ShowZeroGamma = false;
  settings.ShowLargeGamma = false;
  settings.ShowRegime = false;
  settings.ShowStatus = false;
  // In this mode ManualBasis is the shift from index to futures price: 31.75 takes a wall at 5400
  // to 5431.75.
  settings.BasisMode = std::string(core::GammaLevelsSettings::ManualBasisMode);
  settings.ManualBasis = basis;
  return settings;
}

// An empty optional leaves that wall out. Spot is set either way, which the info box test relies
// on.
std::shared_ptr<core::GammaSnapshot> Walls(std::optional<double> call, std::optional<double> put) {
  auto snapshot = std::make_shared<core::GammaSnapshot>();
  snapshot->Underlying = core::UnderlyingIndex::Sp500();
  snapshot->Levels.Spot = 1005;
  snapshot->Levels.CallWall = call;
  snapshot->Levels.PutWall = put;
  return snapshot;
}

// The overlay is passed on by address, so it has to live until Draw returns; a temporary argument
// does.
QImage DrawGamma(OverlayCanvas& canvas, const core::GammaOverlay& overlay) {
  canvas.Renderer.SetClock([] { return Now; });
  return canvas.Draw(
      [&](QPainter& p) { canvas.Renderer.DrawGamma(p, canvas.Snapshot, canvas.Layout, &overlay); });
}

// Expected box heights are this spacing + 2, so they follow the font the machine supplies.
double LevelSpacing(FootprintRenderer& renderer) {
  return QFontMetricsF(renderer.GammaFont(0, 11, true)).lineSpacing();
}

bool IsLabelBox(QRgb pixel) {
  return test::Near(pixel, vc::test::Blend(LabelBox, ChartPalette::Background));
}

TEST(GammaRenderTest, LabelsOfLevelsOneTickApartStackAndAnOffRangeLevelPushesNothing) {
  OverlayCanvas canvas;
  const double spacing = LevelSpacing(canvas.Renderer);
  // Lines at 1005.00 (y 105) and 1004.75 (y 115), handed lower first; a third above the chart.
  const core::GammaLevelsSettings settings = WallsOnly(0);
  const QColor color(Qt::white);
  double bottom = 0;
  // 2000 is tick 8000, far above the top tick 4030. The last argument, 7, is the bottom of the
  // label before; getting it back unchanged means the next label is not moved.
  const QImage nothing = canvas.Draw([&](QPainter& p) {
    bottom = canvas.Renderer.DrawGammaLevel(p, canvas.Layout, settings, "X", 2000, 0, color, 7);
  });
  EXPECT_EQ(bottom, 7);  // above the highest row: no line, no label, nothing pushed
  EXPECT_EQ(InkIn(nothing, QRect(0, 0, 478, 300)), 0);

  auto snapshot = Walls(1004.75, 1005.0);
  snapshot->Levels.AbsoluteGamma = 2000;
  core::GammaLevelsSettings shown = settings;
  shown.ShowAbsoluteGamma = true;
  const QImage image = DrawGamma(canvas, {snapshot, shown, std::nullopt});
  // A box is spacing + 2 tall and ends 1 px above its line, so upper_bottom is 104 for any font.
  // With a spacing of 13 the upper box runs from 89 to 104 and the lower from 105 to 120.
  const double upper_top = 105 - (spacing + 2) - 1;
  const double upper_bottom = upper_top + spacing + 2;
  const int x = 387;  // inside the boxes' right padding
  EXPECT_TRUE(IsLabelBox(image.pixel(x, static_cast<int>(std::ceil(upper_top)))));
  EXPECT_FALSE(IsLabelBox(image.pixel(x, static_cast<int>(std::ceil(upper_top)) - 2)));
  // The lower label starts 1 px below the upper box, though its line is only 10 px lower: the
  // row between them shows the upper line.
  const int gap = static_cast<int>(std::round(upper_bottom));
  EXPECT_TRUE(IsLabelBox(image.pixel(x, gap - 1)));
  EXPECT_FALSE(IsLabelBox(image.pixel(x, gap)));
  EXPECT_TRUE(IsLabelBox(image.pixel(x, gap + 2)));
  const int lower_end = static_cast<int>(std::round(upper_bottom + 1 + spacing + 2));
  EXPECT_TRUE(IsLabelBox(image.pixel(x, lower_end - 1)));
  EXPECT_FALSE(IsLabelBox(image.pixel(x, lower_end)));
}

TEST(GammaRenderTest, TheBasisMovesALevelToItsFuturesPriceAndTheLabelShowsBoth) {
  OverlayCanvas canvas;
  canvas.Layout.HighestTicks = 21740;  // 5435.00
  canvas.Layout.LowestTicks = 21711;
  const core::GammaLevelsSettings settings = WallsOnly(31.75);
  const QImage image = DrawGamma(canvas, {Walls(5400, std::nullopt), settings, std::nullopt});
  // 5431.75 is tick 21727: row 13, line through y = 135.
  const QRgb call = canvas.Renderer.ColorOf(*settings.CallWallColor).rgba();
  EXPECT_TRUE(test::Near(image.pixel(50, 135), vc::test::Blend(call, ChartPalette::Background)));
  EXPECT_FALSE(test::Near(image.pixel(50, 125), vc::test::Blend(call, ChartPalette::Background)));

  const QFont font = canvas.Renderer.GammaFont(0, 11, true);
  // The box is its text plus 8 px wide and ends at x = 388. A label with only one of the prices
  // would be narrower and leave left + 1 uncovered.
  const double width =
      DrawingStrokes::TextWidth(font, QStringLiteral("Call Wall 5400 \u2192 5431.75"));
  const int left = static_cast<int>(std::round(388 - (width + 8)));
  const int row = 130;
  EXPECT_TRUE(IsLabelBox(image.pixel(left + 1, row)));
  EXPECT_FALSE(IsLabelBox(image.pixel(left - 2, row)));
}

// One strike at 1005 with calls of 2e9 and puts of 1e9, the profile as wide as the whole area.
QImage DrawProfile(OverlayCanvas& canvas, const std::string& mode, int thickness_percent,
                   std::vector<core::StrikeExposure> strikes) {
  core::GammaSnapshot snapshot;
  snapshot.Underlying = core::UnderlyingIndex::Sp500();
  snapshot.Levels.Strikes = std::move(strikes);
  core::GammaLevelsSettings settings = WallsOnly(0);
  settings.StrikeProfileMode = mode;
  settings.StrikeProfileExpiry = "all";
  settings.StrikeProfileWidthPercent = 50;  // half = 100 px, axis at x = 298
  settings.StrikeProfileThicknessPercent = thickness_percent;
  return canvas.Draw([&](QPainter& p) {
    canvas.Renderer.DrawGammaStrikeProfile(p, canvas.Layout, snapshot, settings, 0);
  });
}

TEST(GammaRenderTest, SplitBarsShowBothSidesNetOnlyTheSignOfTheNet) {
  const std::vector<core::StrikeExposure> strikes{{1005, 2e9, 1e9}};
  OverlayCanvas split_canvas;
  const QImage split = DrawProfile(split_canvas, "split", 20, strikes);
  // y = 105; calls 100 px right of the axis, puts 50 px left.
  EXPECT_GT(PixelsNear(split, QRect(300, 104, 96, 3), Calls, 60), 250);
  EXPECT_GT(PixelsNear(split, QRect(250, 104, 46, 3), Puts, 60), 100);

  // The net is 2e9 - 1e9 = 1e9. As the largest net it fills the 100 px again, in the call colour,
  // and nothing is left of the axis.
  OverlayCanvas net_canvas;
  const QImage net = DrawProfile(net_canvas, "net", 20, strikes);
  EXPECT_GT(PixelsNear(net, QRect(300, 104, 96, 3), Calls, 60), 250);
  EXPECT_EQ(PixelsNear(net, QRect(190, 95, 106, 20), Puts, 60), 0);
}

TEST(GammaRenderTest, ThinBarsAreRaisedToThreePixelsAndBarsUnderOnePixelSkipped) {
  // Bucket 5 points = 20 rows = 200 px; 1 % of it is 2 px, raised to 3.
  OverlayCanvas canvas;
  const QImage image = DrawProfile(canvas, "split", 1, {{1005, 2e9, 0}, {1002.5, 1e7, 0}});
  // Column 340 crosses the 100 px bar that starts at 298, so the matching rows add up to its
  // thickness.
  int rows = 0;
  for (int y = 95; y < 115; ++y) {
    if (vc::test::ColorDistance(image.pixel(340, y), Calls) < 60) ++rows;
  }
  EXPECT_EQ(rows, 3);
  // 1e7 of 2e9 is half a pixel: no bar at y = 205.
  EXPECT_EQ(PixelsNear(image, QRect(299, 195, 10, 20), Calls, 60), 0);
}

// The largest calls are 100, 105 and 110, the largest puts 105, 120 and 125. As 105 is in both and
// a set holds it once, five strikes remain; 130 is fourth among the puts.
TEST(GammaLabelsTest, LargestStrikesPerSideTakesNOfEachSide) {
  const std::vector<core::StrikeExposure> strikes{
      {100, 5, 0}, {105, 4, 9}, {110, 3, 0}, {115, 2, 1}, {120, 0, 7}, {125, 0, 6}, {130, 0, 5}};
  const auto calls = [](const core::StrikeExposure& s) { return s.CallGex; };
  const auto puts = [](const core::StrikeExposure& s) { return s.PutGex; };
  EXPECT_EQ(LargestStrikesPerSide(strikes, 3, calls, puts),
            (std::set<double>{100, 105, 110, 120, 125}));
  EXPECT_EQ(LargestStrikesPerSide(strikes, 0, calls, puts), std::set<double>{});
}

// 2500 tells the rounding rules apart: halves to even would give +2K. Thousands have no decimals,
// millions and billions one, and zero carries a plus.
TEST(GammaLabelsTest, CompactDollarsRoundsHalvesAwayFromZero) {
  const std::pair<double, const char*> cases[] = {
      {0, "+0"},    {999, "+999"}, {-1500, "-2K"}, {-2'500'000, "-2.5M"}, {1'234'567'890, "+1.2B"},
      {2500, "+3K"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(CompactDollars(value), text) << value;
}

TEST(GammaRenderTest, WithoutALastPriceTheInfoBoxShowsOnlyTheStatusRow) {
  // Scans down column 30 for the grey of the box and returns the first row, or -1 when there is
  // none.
  const auto box_top = [](const QImage& image) {
    for (int y = 0; y < 300; ++y) {
      if (vc::test::ColorDistance(image.pixel(30, y), 0xFF9E9E9E) < 40) return y;
    }
    return -1;
  };
  core::GammaLevelsSettings settings = WallsOnly(0);
  settings.ShowCallWall = false;
  settings.ShowPutWall = false;
  settings.ShowRegime = true;
  settings.ShowStatus = true;
  auto snapshot = Walls(std::nullopt, std::nullopt);

  OverlayCanvas without;
  const int status_only = box_top(DrawGamma(without, {snapshot, settings, std::nullopt}));
  const double status = QFontMetricsF(without.Renderer.GammaFont(3, 10, false)).lineSpacing();
  // The box is the status row plus 14 px and ends 10 px above the bottom of the price area. A line
  // spacing of 12 puts its top at 263.
  EXPECT_NEAR(status_only, 300 - (status + 14) - 10 - 1, 1);

  OverlayCanvas with;
  // The chart's last price decides, not the snapshot's Spot, which is 1005 in both draws. The
  // added rows make the box taller, so its top moves up.
  with.Snapshot.LastPrice = 1005;
  const int three_rows = box_top(DrawGamma(with, {snapshot, settings, std::nullopt}));
  EXPECT_LT(three_rows, status_only - 20);
}

}  // namespace
}  // namespace vc::render
