// The CRT setups, the CRT statistics box, the trade marks and the macro events of a frame.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "core/chart/CrtStatsHud.h"
#include "core/chart/OverlayProjection.h"
#include "core/chart/TradesOverlay.h"
#include "core/market/MacroEvent.h"
#include "core/marketdata/Instrument.h"
#include "render/ChartPalette.h"
#include "render/CrtLabel.h"
#include "render/FootprintRenderer.h"
#include "support/PixelProbe.h"
#include "support/TestCandles.h"

namespace vc::render {
namespace {

using core::FootprintLayout;

constexpr QRgb kBackground = ChartPalette::Background;
// A multiple of 60, so the one-minute candles open on whole minutes. A time maps to its column by
// (time - kFirstOpen) / 60: an offset of 240 s is column 4, at x 160.
constexpr double kFirstOpen = 1'700'000'040;

// Ten columns 40 px wide from x 0, rows of 10 px with price 5010 at the top (row centres at
// (5010 - price) x 40 + 5).
FootprintLayout MarksLayout(double plot_height = 400) {
  FootprintLayout layout;
  layout.StartIndex = 0;
  layout.EndIndex = 10;
  layout.ColumnWidth = 40;
  layout.ColumnPitch = 40;
  layout.BodyWidth = 10;
  layout.RowHeight = 10;
  layout.PlotHeight = plot_height;
  layout.AxisLeft = 600;
  layout.Width = 678;
  layout.Height = plot_height + 60;
  // 5010 / 0.25 = 20040 ticks. The lowest row follows from the plot height at 10 px a row: 400 px
  // hold 40 rows, down to 20001, and 500 px hold 50, down to 19991. The probe coordinates in the
  // tests depend on these numbers.
  layout.HighestTicks = 20040;
  layout.LowestTicks = 20040 - static_cast<int32_t>(plot_height / 10) + 1;
  layout.TickSize = 0.25;
  return layout;
}

core::ChartSnapshot MarksSnapshot(std::vector<core::CrtResult> results = {}) {
  core::ChartSnapshot snapshot;
  snapshot.Instrument = core::Instruments::Get("ES");
  snapshot.Timeframe = &core::Timeframes::M1;
  snapshot.Candles = test::MakeFlatCandles(10, kFirstOpen, 60, 5000);
  snapshot.CrtResults = std::move(results);
  return snapshot;
}

// Runs one drawing step alone on a plain background, so every pixel that differs from kBackground
// was painted by that step. An empty step gives the blank picture used to prove that nothing was
// drawn. The painter is ended before the image is handed out.
QImage Draw(const std::function<void(QPainter&)>& step, int height = 500) {
  QImage image(700, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(kBackground);
  QPainter painter(&image);
  step(painter);
  painter.end();
  return image;
}

// A long setup whose range (5006 to 5003) opens in column 2, swept in column 4 and ending in
// column 8: box from x 80 to 360, lines from x 160; entry 5004 (y 245), stop 5002 (y 325),
// target 5007 (y 125): a reward of 1.5 times the risk.
core::CrtResult LongSetup(core::CrtStatus status, std::optional<core::CrtHit> hit = std::nullopt) {
  // Closed is derived from the hit, so the two cannot contradict each other: without a hit the
  // setup is still open.
  return {.Direction = 1,
          .Status = status,
          .RangeTime = kFirstOpen + 120,
          .RangeHigh = 5006,
          .RangeLow = 5003,
          .SweepTime = kFirstOpen + 240,
          .EntryLevel = 5004,
          .StopLevel = 5002,
          .TargetLevel = 5007,
          .EndTime = kFirstOpen + 480,
          .Closed = hit.has_value(),
          .Hit = hit};
}

// Alpha runs from 0 to 255. Nested calls describe layers, the innermost painted first: Over(Up,
// 30, Over(Up, 22)) is a zone on top of the range box.
QRgb Over(QRgb color, int alpha, QRgb under = kBackground) {
  return test::Blend(ChartPalette::WithAlpha(color, alpha).rgba(), under);
}

// Equal but for the rounding of the blend.
::testing::AssertionResult Near(QRgb actual, QRgb expected) {
  // Returns an AssertionResult instead of a bool, so a failed EXPECT_TRUE prints both colours in
  // hex.
  if (test::ColorDistance(actual, expected) <= 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << test::Hex(actual) << " instead of " << test::Hex(expected);
}

// Pixels of the row between x0 and x1 (excluded) within a distance of 2 of the colour.
int PixelsOfColour(const QImage& image, int y, int x0, int x1, QRgb color) {
  // A QRect built from two points includes both corners, hence x1 - 1: from 150 to 290 it covers
  // 140 pixels.
  return test::CountPixels(image, QRect(QPoint(x0, y), QPoint(x1 - 1, y)),
                           [color](QRgb p) { return test::ColorDistance(p, color) <= 2; });
}

TEST(CrtRenderTest, APendingLongSetupHasADashedGoldEntryZonesAndItsRatioInTheLabel) {
  FootprintRenderer renderer;
  const core::ChartSnapshot snapshot = MarksSnapshot({LongSetup(core::CrtStatus::Pending)});
  const QImage image =
      Draw([&](QPainter& p) { renderer.DrawCrt(p, snapshot, MarksLayout(), core::CrtSettings{}); });
  // The range box spans y 165 to 285 and the reward zone y 125 to 245, so the probe at y 200 right
  // of the sweep sees both layers, while the one at x 120 sees the box alone.
  const QRgb range = Over(ChartPalette::Up, 22);
  EXPECT_TRUE(Near(image.pixel(120, 200), range)) << "range box left of the sweep";
  EXPECT_TRUE(Near(image.pixel(300, 200), Over(ChartPalette::Up, 30, range))) << "reward zone";
  // y 300 lies below the range box, which ends at 285, but above the stop at 325, so only the risk
  // fill is there.
  EXPECT_TRUE(Near(image.pixel(300, 300), Over(ChartPalette::Down, 30)))
      << "risk zone below the range";
  EXPECT_TRUE(Near(image.pixel(300, 125), Over(ChartPalette::Up, 220, Over(ChartPalette::Up, 30))))
      << "target line over the reward zone";
  // No zone beneath this line, unlike the target line: the risk zone ends at y 325, so the pixel
  // row starting there is outside it, whereas the reward zone starts at y 125 and includes that
  // row.
  EXPECT_TRUE(Near(image.pixel(300, 325), Over(ChartPalette::Down, 220))) << "stop line";
  // Dashed: 4 px of every 7 along the 200 px from the sweep to the right edge.
  int gold = 0;
  // The dashed line may settle on any of the three rows around y 245, so the fullest row counts.
  for (int y = 244; y <= 246; ++y) {
    gold =
        std::max(gold, test::CountPixels(image, QRect(QPoint(160, y), QPoint(359, y)), [](QRgb p) {
                   return test::ColorDistance(p, ChartPalette::PointOfControl) < 40;
                 }));
  }
  // 200 x 4 / 7 is about 114 pixels. The upper limit rules out a solid line, which would give 200.
  EXPECT_GT(gold, 100);
  EXPECT_LT(gold, 130);
  EXPECT_TRUE(Near(image.pixel(150, 245), range)) << "the lines start at the sweep";
  // The label above the range box (its top at y 165).
  EXPECT_GT(test::CountPixels(image, QRect(QPoint(83, 150), QPoint(300, 162)),
                              [](QRgb p) { return p != kBackground; }),
            20);
  // The highest mark of the setup is the target line at y 125, so the rows down to 120 must stay
  // untouched.
  EXPECT_EQ(test::CountPixels(image, QRect(QPoint(0, 0), QPoint(699, 120)),
                              [](QRgb p) { return p != kBackground; }),
            0);
}

TEST(CrtRenderTest, AnInvalidatedSetupIsFaintWithoutZones) {
  FootprintRenderer renderer;
  core::CrtSettings settings;
  settings.ShowInvalidated = true;
  const core::ChartSnapshot snapshot = MarksSnapshot({LongSetup(core::CrtStatus::Invalidated)});
  const QImage image =
      Draw([&](QPainter& p) { renderer.DrawCrt(p, snapshot, MarksLayout(), settings); });
  // An invalidated setup uses weaker alphas throughout: 10 instead of 22 for the box and 70
  // instead of 220 for the lines.
  const QRgb range = Over(ChartPalette::Up, 10);
  // The same spots as in the pending case, which there carry the reward and risk fills; here they
  // show the box alone and the bare background.
  EXPECT_TRUE(Near(image.pixel(300, 200), range)) << "no reward zone";
  EXPECT_EQ(image.pixel(300, 300), kBackground) << "no risk zone";
  EXPECT_TRUE(Near(image.pixel(300, 125), Over(ChartPalette::Up, 70))) << "target line";
  EXPECT_TRUE(Near(image.pixel(300, 325), Over(ChartPalette::Down, 70))) << "stop line";
  EXPECT_TRUE(Near(image.pixel(300, 245), Over(ChartPalette::PointOfControl, 70, range)))
      << "a solid entry line";

  settings.ShowInvalidated = false;
  // The snapshot still holds the setup and only the setting changed; comparing with an empty
  // drawing covers the whole picture, label included.
  EXPECT_EQ(Draw([&](QPainter& p) { renderer.DrawCrt(p, snapshot, MarksLayout(), settings); }),
            Draw([](QPainter&) {}))
      << "not laid out unless shown";
}

TEST(CrtRenderTest, LabelsNameTheStateAndTheRewardToRisk) {
  struct Case {
    int32_t direction;
    core::CrtStatus status;
    // These are y coordinates, which grow downwards: a long setup has its stop at a larger value
    // than its entry and its target at a smaller one, a short setup the reverse.
    double entry, stop, target;
    const char* label;
  };
  using S = core::CrtStatus;
  for (const Case& c : {
           // The ratio is the distance from entry to target over that from entry to stop: |40 -
           // 100| / |140 - 100| = 1.5. It shows one decimal at least and two at most, so 1234 /
           // 1000 becomes 1.23. With the stop on the entry there is no risk to divide by and the
           // ratio is left out; an invalidated setup shows neither direction nor ratio.
           Case{1, S::Pending, 100, 140, 40, "CRT ▲ pend. · R:B 1.5"},
           Case{-1, S::Pending, 100, 60, 180, "CRT ▼ pend. · R:B 2.0"},
           Case{1, S::Confirmed, 100, 200, 0, "CRT ▲ · R:B 1.0"},
           Case{-1, S::Confirmed, 100, 100 - 1000, 100 + 1234, "CRT ▼ · R:B 1.23"},
           Case{1, S::Confirmed, 100, 100, 40, "CRT ▲"},
           Case{1, S::Invalidated, 100, 140, 40, "CRT invalidado"},
       }) {
    const core::CrtBox box{.Direction = c.direction,
                           .Status = c.status,
                           .EntryY = c.entry,
                           .StopY = c.stop,
                           .TargetY = c.target};
    EXPECT_EQ(CrtLabel(box).toStdString(), c.label);
  }
}

TEST(CrtRenderTest, AStopHitShowsARedCrossBadgeOnTheStopLineElevenPixelsFromTheRight) {
  FootprintRenderer renderer;
  const core::ChartSnapshot snapshot =
      MarksSnapshot({LongSetup(core::CrtStatus::Confirmed, core::CrtHit::Stop)});
  const QImage image =
      Draw([&](QPainter& p) { renderer.DrawCrt(p, snapshot, MarksLayout(), core::CrtSettings{}); });
  // Channel margins rather than exact colours, since the edges of the badge and its cross are
  // blended.
  const auto reddish = [](QRgb p) { return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60; };
  const auto whitish = [](QRgb p) { return qRed(p) > 170 && qGreen(p) > 170 && qBlue(p) > 170; };
  // Centre (349, 325): the cross crosses there; the badge is red left and right of it.
  EXPECT_TRUE(whitish(image.pixel(349, 325))) << test::Hex(image.pixel(349, 325));
  EXPECT_TRUE(whitish(image.pixel(351, 327))) << "on a diagonal";
  // 6 px from the centre is still inside the radius of 8, but off the diagonals on which the arms
  // of the cross lie.
  EXPECT_TRUE(reddish(image.pixel(343, 325))) << test::Hex(image.pixel(343, 325));
  EXPECT_TRUE(reddish(image.pixel(355, 325)));
  EXPECT_TRUE(reddish(image.pixel(349, 331)));
  EXPECT_EQ(image.pixel(349, 335), kBackground) << "radius 8";
  // Nothing of a badge on the target line.
  EXPECT_TRUE(Near(image.pixel(349, 125), Over(ChartPalette::Up, 220, Over(ChartPalette::Up, 30))));

  core::CrtSettings no_labels;
  no_labels.ShowLabels = false;
  const QImage unlabelled =
      Draw([&](QPainter& p) { renderer.DrawCrt(p, snapshot, MarksLayout(), no_labels); });
  // The pixel is on the row of the stop line, so only the white of the cross is ruled out, not
  // every colour but the background.
  EXPECT_FALSE(whitish(unlabelled.pixel(349, 325))) << "no badge without labels";
}

TEST(CrtRenderTest, ATargetHitShowsAGreenBadgeWithACheckMark) {
  FootprintRenderer renderer;
  const core::ChartSnapshot snapshot =
      MarksSnapshot({LongSetup(core::CrtStatus::Confirmed, core::CrtHit::Target)});
  const QImage image =
      Draw([&](QPainter& p) { renderer.DrawCrt(p, snapshot, MarksLayout(), core::CrtSettings{}); });
  // Same x as the probe of the stop badge, 6 px left of the centre, but on the target line at y
  // 125.
  const QRgb badge = image.pixel(343, 125);
  EXPECT_TRUE(qGreen(badge) > qRed(badge) + 60) << test::Hex(badge);
  // The check mark's corner lies 2.5 px below the centre, left of it.
  const QRgb corner = image.pixel(348, 127);
  // Red tells the mark from the badge: it is low in the green fill and high in the light check
  // mark.
  EXPECT_GT(qRed(corner), 150) << test::Hex(corner);
}

// A CRT statistics box of `lines` lines on a price area of 500 px.
QImage StatsImage(FootprintRenderer& renderer, const core::CrtStatsHud& stats) {
  // The image is 560 px high to hold the price area of 500 px and the 60 px that MarksLayout adds
  // below it.
  return Draw([&](QPainter& p) { renderer.DrawCrtStatistics(p, MarksLayout(500), stats); }, 560);
}

TEST(CrtStatisticsRenderTest, SixLinesOnAPriceAreaOf500PixelsSpanY384To492) {
  FootprintRenderer renderer;
  const QImage image = StatsImage(
      renderer, {{"CRT por ticks", "a", "b", "c", "d", "una línea más larga"}, std::nullopt});
  int first = -1;
  int last = -1;
  // Scans one column inside the left edge of the box from top to bottom. The first and last rows
  // that differ from the background are the box's vertical extent.
  for (int y = 0; y < image.height(); ++y) {
    if (image.pixel(14, y) == kBackground) continue;
    if (first < 0) first = y;
    last = y;
  }
  // The 1 px outline lies on the edges: half a pixel either side.
  EXPECT_GE(first, 383);
  EXPECT_LE(first, 384);
  EXPECT_GE(last, 491);
  EXPECT_LE(last, 492);
  EXPECT_NE(image.pixel(8, 440), kBackground) << "the outline at x 8";
  EXPECT_EQ(image.pixel(6, 440), kBackground);
}

TEST(CrtStatisticsRenderTest, TheResultLineIsRedWhenNegativeAndInTheTextColourWithoutAValue) {
  FootprintRenderer renderer;
  // The result line is the third entry, index 2. Its run of full blocks supplies many pixels in
  // the pure text colour, which thin glyphs with blended edges might not.
  const std::vector<std::string> lines = {"CRT por ticks", "Ganados 1 · Perdidos 3",
                                          "PnL -2.0 R ████████", "Abiertas 0"};
  // Line 2's baseline: the box top (492 - 76) + 48.
  const QRect line2(QPoint(16, 454), QPoint(200, 464));
  auto count = [&](const QImage& image, QRgb color) {
    return test::CountPixels(image, line2,
                             [color](QRgb p) { return test::ColorDistance(p, color) <= 24; });
  };
  // The second member decides the colour: false for a loss, true for a gain, and no value for the
  // ordinary text colour.
  const QImage negative = StatsImage(renderer, {lines, false});
  EXPECT_GT(count(negative, ChartPalette::Down), 20);
  EXPECT_EQ(count(negative, ChartPalette::Text), 0);
  const QImage neutral = StatsImage(renderer, {lines, std::nullopt});
  EXPECT_EQ(count(neutral, ChartPalette::Down), 0);
  EXPECT_GT(count(neutral, ChartPalette::Text), 20);
  const QImage positive = StatsImage(renderer, {lines, true});
  EXPECT_GT(count(positive, ChartPalette::Up), 20);
}

// Whether the trade won depends on the side: from 5002 to 5001 a buy loses a point and a sell
// gains one.
core::ClosedTrade Trade(bool is_buy, double entry_price, double exit_price) {
  return {.Symbol = "ES",
          .TradedSymbol = "ES",
          .IsBuy = is_buy,
          .Quantity = 1,
          .EntryTime = kFirstOpen + 65,
          .EntryPrice = entry_price,
          .ExitTime = kFirstOpen + 305,
          .ExitPrice = exit_price,
          .TickSize = 0.25,
          .PointValue = 50};
}

// The marks carry their pixel positions themselves and DrawTrades receives no layout, so the times
// and prices of the trade do not move them. Entry and exit share y 200 to keep the connecting line
// horizontal and easy to count.
core::TradesOverlay TradesAt(core::ClosedTrade trade, core::TradesOnChartSettings settings = {}) {
  // Entry at (100, 200), exit at (300, 200).
  return {{core::TradeMark{std::move(trade), 100, 200, 300, 200}}, std::move(settings)};
}

TEST(TradeMarksRenderTest, ALosingBuyHasAGreenArrowBelowItsEntryAndARedExitDot) {
  FootprintRenderer renderer;
  const core::TradesOverlay overlay = TradesAt(Trade(true, 5002, 5001));
  const QImage image = Draw([&](QPainter& p) { renderer.DrawTrades(p, &overlay); });
  const QRgb buy = 0xFF3FB950;
  const QRgb sell = 0xFFF85149;
  // Two separate rules meet here: the arrow's colour and side follow the direction of the trade,
  // the dot's colour follows its result.
  EXPECT_TRUE(Near(image.pixel(100, 210), buy)) << "arrow below the entry";
  EXPECT_EQ(image.pixel(100, 190), kBackground) << "nothing above it";
  EXPECT_TRUE(Near(image.pixel(300, 200), sell)) << "exit dot";
  // The dashed line in #8b949e at 60 %: 153.
  int line = 0;
  // Counting from x 150 to 290 keeps clear of the arrow at 100 and the dot at 300.
  for (int y = 199; y <= 201; ++y)
    line += PixelsOfColour(image, y, 150, 290, Over(0xFF8B949E, 153));
  EXPECT_GT(line, 50);

  const core::TradesOverlay winning_sell = TradesAt(Trade(false, 5002, 5001));
  const QImage sold = Draw([&](QPainter& p) { renderer.DrawTrades(p, &winning_sell); });
  EXPECT_EQ(sold.pixel(100, 190), sell) << "a sell's arrow hangs above the entry";
  EXPECT_EQ(sold.pixel(100, 210), kBackground);
  EXPECT_EQ(sold.pixel(300, 200), buy) << "a win's dot is green";
}

TEST(TradeMarksRenderTest, TheLineOpacityIsClampedToZeroToOneHundredPercent) {
  FootprintRenderer renderer;
  const QRgb grey = 0xFF8B949E;
  auto line_pixels = [&](int percent, QRgb color) {
    core::TradesOnChartSettings settings;
    settings.LineOpacityPercent = percent;
    const core::TradesOverlay overlay = TradesAt(Trade(true, 5002, 5003), settings);
    const QImage image = Draw([&](QPainter& p) { renderer.DrawTrades(p, &overlay); });
    int found = 0;
    for (int y = 199; y <= 201; ++y) found += PixelsOfColour(image, y, 150, 290, color);
    return found;
  };
  // 150 % is cut to 100 %, so the line has the plain grey without any blending.
  EXPECT_GT(line_pixels(150, grey), 50) << "fully opaque";
  EXPECT_EQ(line_pixels(-5, grey), 0);
  int drawn = 0;
  core::TradesOnChartSettings invisible;
  invisible.LineOpacityPercent = -5;
  const core::TradesOverlay overlay = TradesAt(Trade(true, 5002, 5003), invisible);
  const QImage image = Draw([&](QPainter& p) { renderer.DrawTrades(p, &overlay); });
  // Missing grey alone would not prove that the line is gone, as a faint one would have another
  // colour. This pass therefore counts every pixel that differs from the background, over more
  // rows.
  for (int y = 195; y <= 205; ++y) {
    drawn += test::CountPixels(image, QRect(QPoint(150, y), QPoint(289, y)),
                               [](QRgb p) { return p != kBackground; });
  }
  EXPECT_EQ(drawn, 0) << "invisible at -5";
}

TEST(MacroEventsRenderTest, EachImpactHasItsColour) {
  FootprintRenderer renderer;
  const core::ChartSnapshot snapshot = MarksSnapshot();
  const FootprintLayout layout = MarksLayout();
  const double time = kFirstOpen + 300;
  // 300 s after the first open is column 5. The position comes from the projection rather than a
  // fixed number, so the test does not depend on where in the column the line is placed.
  const double x = core::OverlayProjection(snapshot.Candles, layout, 60).XOfTime(time);
  for (const auto& [impact, color] :
       std::vector<std::pair<std::string, QRgb>>{{"Low", 0xFF8B949E},
                                                 {"High", 0xFFF85149},
                                                 {"Medium", 0xFFD29922},
                                                 {"Holiday", 0xFF58A6FF},
                                                 {"", 0xFF8B949E}}) {
    const std::vector<core::MacroEvent> events = {
        {.Title = "IPC", .Currency = "USD", .Time = time, .Impact = impact}};
    const QImage image =
        Draw([&](QPainter& p) { renderer.DrawMacroEvents(p, snapshot, layout, &events); });
    // The position may be fractional, so the line is searched in the pixel column of x and its two
    // neighbours.
    int line = 0;
    for (int dx = -1; dx <= 1; ++dx) {
      line += test::CountPixels(
          image, QRect(QPoint(static_cast<int>(x) + dx, 20), QPoint(static_cast<int>(x) + dx, 399)),
          [color](QRgb p) { return p == color; });
    }
    // Rows 20 to 399 are 380 pixels: a solid line would reach about that many, so the bounds of
    // 180 and 260 demand a dashed one. Starting at row 20 keeps the label, probed in rows 2 to 14,
    // out of the count.
    EXPECT_GT(line, 180) << impact << ": a dashed line over the price area";
    EXPECT_LT(line, 260) << impact;
    EXPECT_GT(
        test::CountPixels(
            image, QRect(QPoint(static_cast<int>(x) + 2, 2), QPoint(static_cast<int>(x) + 60, 14)),
            [color](QRgb p) { return test::ColorDistance(p, color) <= 24; }),
        5)
        << impact << ": the label";
  }
  // An existing but empty list must leave the picture completely blank.
  const std::vector<core::MacroEvent> none;
  EXPECT_EQ(Draw([&](QPainter& p) { renderer.DrawMacroEvents(p, snapshot, layout, &none); }),
            Draw([](QPainter&) {}));
}

}  // namespace
}  // namespace vc::render
