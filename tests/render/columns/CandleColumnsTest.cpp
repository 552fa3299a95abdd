#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <utility>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "render/ChartFonts.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "support/PixelProbe.h"

namespace vc::render {
namespace {

using core::FootprintLayout;
using core::FrozenCandle;
using core::FrozenCandlePtr;

constexpr double kTick = 0.25;
constexpr double kRow = 15;
constexpr QRgb kBackground = ChartPalette::Background;

struct Level {
  int32_t Ticks;
  double Buy;
  double Sell;
};

// A candle with OHLC in ticks and the given levels.
FrozenCandlePtr Candle(int32_t open, int32_t high, int32_t low, int32_t close,
                       const std::vector<Level>& levels, double open_time = 0) {
  core::FootprintCandle candle(open_time, open * kTick, high * kTick, low * kTick, close * kTick,
                               kTick);
  for (const Level& level : levels) candle.AddLevelVolume(level.Ticks, level.Buy, level.Sell);
  return std::make_shared<const FrozenCandle>(candle);
}

// A column 112 px wide with 15 px rows; the row of tick 20 is at the top.
FootprintLayout Layout(bool show_numbers = true) {
  FootprintLayout layout;
  layout.ColumnWidth = 112;
  layout.ColumnPitch = 114;
  layout.BodyWidth = 10;
  layout.RowHeight = kRow;
  layout.PlotHeight = 400;
  layout.AxisLeft = 300;
  layout.Width = 378;
  layout.Height = 460;
  layout.HighestTicks = 20;
  layout.LowestTicks = -6;
  layout.TickSize = kTick;
  layout.ShowNumbers = show_numbers;
  layout.ShowFootprint = true;
  return layout;
}

QImage Canvas(int width = 300, int height = 400, double scale = 1) {
  QImage image(static_cast<int>(width * scale), static_cast<int>(height * scale),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(QColor::fromRgba(kBackground));
  return image;
}

class CandleColumnsTest : public ::testing::Test {
 protected:
  enum class Path { Direct, Closed, Newest };

  // Draws the candle's column at x straight onto the canvas, through the picture cache as a
  // closed candle, or as the newest candle of a frame.
  QImage Draw(const FrozenCandlePtr& candle, const FootprintLayout& layout, double x = 20,
              Path path = Path::Direct, double scale = 1) {
    QImage image = Canvas(300, 400, scale);
    QPainter painter(&image);
    const GlyphFont cell_font(ChartFonts::Typeface(false),
                              FootprintRenderer::CellFontSize(layout.RowHeight));
    switch (path) {
      case Path::Direct:
        renderer_.DrawCandleColumn(painter, *candle, x, layout, cell_font, layout.HighestTicks);
        break;
      case Path::Closed:
        renderer_.DrawClosedColumn(painter, candle, x, layout, cell_font);
        break;
      case Path::Newest:
        renderer_.DrawNewestColumn(painter, *candle, x, layout, cell_font);
        break;
    }
    return image;
  }

  // Largest channel difference and number of differing pixels of two images.
  static std::pair<int, int> Difference(const QImage& a, const QImage& b) {
    int worst = 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const int d = test::ColorDistance(a.pixel(x, y), b.pixel(x, y));
        worst = std::max(worst, d);
        count += d > 0 ? 1 : 0;
      }
    }
    return {worst, count};
  }

  static double CellLeft(const FootprintLayout& layout, double x = 20) {
    return x + layout.BodyWidth + 4;
  }
  static double CellWidth(const FootprintLayout& layout) {
    return layout.ColumnWidth - layout.BodyWidth - 4;
  }

  FootprintRenderer renderer_;
};

TEST_F(CandleColumnsTest, StackedImbalancesAreHighlightedOnlyInRunsOfThree) {
  struct Case {
    const char* name;
    std::vector<Level> levels;
    std::vector<int32_t> orange_rows;
    std::vector<int32_t> green_rows;
  };
  const Case cases[] = {
      {"three sells of 30 over buys of 5",
       {{10, 0, 30}, {11, 5, 30}, {12, 5, 30}, {13, 5, 0}},
       {10, 11, 12},
       {}},
      {"the sell at 12 below 3 x 5 breaks the run",
       {{10, 0, 30}, {11, 5, 30}, {12, 5, 10}, {13, 5, 0}},
       {},
       {}},
      {"three buys of 30 over sells of 5",
       {{10, 0, 5}, {11, 30, 5}, {12, 30, 5}, {13, 30, 0}},
       {},
       {11, 12, 13}},
  };
  const FootprintLayout layout = Layout();
  const double left = CellLeft(layout);
  const double half = 0.34 * CellWidth(layout);
  for (const Case& c : cases) {
    const QImage image = Draw(Candle(10, 13, 10, 13, c.levels), layout);
    for (int32_t t = 10; t <= 13; ++t) {
      const double top = layout.TicksToTop(t);
      const int orange = test::CountPixels(
          image, test::CoveredPixels(left, top, left + half, top + kRow - 1),
          [](QRgb p) { return test::ColorDistance(p, ChartPalette::SellImbalance) < 60; });
      const int green = test::CountPixels(
          image, test::CoveredPixels(left + half, top, left + 2 * half, top + kRow - 1),
          [](QRgb p) { return test::ColorDistance(p, ChartPalette::Up) < 40; });
      const bool want_orange = std::count(c.orange_rows.begin(), c.orange_rows.end(), t) > 0;
      const bool want_green = std::count(c.green_rows.begin(), c.green_rows.end(), t) > 0;
      EXPECT_EQ(orange > 5, want_orange) << c.name << ", row " << t << ": " << orange;
      EXPECT_EQ(green > 5, want_green) << c.name << ", row " << t << ": " << green;
    }
  }
}

TEST_F(CandleColumnsTest, CellShadeGrowsWithVolumeAndThePointOfControlIsBoxed) {
  const FootprintLayout layout = Layout();
  // Peak (and point of control) at 12; an empty level at 10.
  const QImage image =
      Draw(Candle(10, 13, 10, 13, {{10, 0, 0}, {11, 10, 10}, {12, 40, 40}}), layout);
  const double left = CellLeft(layout);
  auto shade = [&](int32_t t) {
    return image.pixel(static_cast<int>(left) + 2, static_cast<int>(layout.TicksToTop(t)) + 3);
  };
  auto expected = [](int alpha) {
    return test::Blend(ChartPalette::WithAlpha(ChartPalette::CellBackground, alpha).rgba(),
                       kBackground);
  };
  EXPECT_LE(test::ColorDistance(shade(10), expected(25)), 1) << test::Hex(shade(10));
  EXPECT_LE(test::ColorDistance(shade(11), expected(47)), 1)
      << test::Hex(shade(11));  // 25 + 90 / 4
  // The last pixel row of a cell is the gap to the next one.
  const int gap_y = static_cast<int>(layout.TicksToTop(11) + kRow - 1);
  EXPECT_EQ(image.pixel(static_cast<int>(left) + 2, gap_y), kBackground);

  // Box of the point of control: its edges lie on the row's top and its last cell pixel row.
  const double top = layout.TicksToTop(12);
  const QRect box = test::CoveredPixels(left, top, left + CellWidth(layout), top + kRow - 1);
  const int mid_x = static_cast<int>(left + 0.34 * CellWidth(layout));
  EXPECT_EQ(image.pixel(mid_x, box.top()), ChartPalette::PointOfControl);
  EXPECT_EQ(image.pixel(mid_x, box.bottom() + 1), ChartPalette::PointOfControl);
  EXPECT_EQ(image.pixel(box.left(), box.center().y()), ChartPalette::PointOfControl);
  EXPECT_EQ(image.pixel(box.right() + 1, box.center().y()), ChartPalette::PointOfControl);
  // Inside it the peak's shade, 25 + 90.
  EXPECT_LE(test::ColorDistance(shade(12), expected(115)), 1) << test::Hex(shade(12));
}

TEST_F(CandleColumnsTest, BarsReplaceNumbersAndEmptyLevelsStillShowOnePixel) {
  const FootprintLayout layout = Layout(false);
  const double left = CellLeft(layout);
  const double width = CellWidth(layout);
  const QRgb volume_bar = test::Blend(ChartPalette::CellVolumeBar, kBackground);
  // A candle whose every level is empty has a peak of 0: no division by it.
  for (const FrozenCandlePtr& candle :
       {Candle(10, 12, 10, 12, {{10, 0, 0}, {11, 20, 60}, {12, 0, 0}}),
        Candle(10, 12, 10, 12, {{10, 0, 0}, {12, 0, 0}})}) {
    const QImage image = Draw(candle, layout);
    for (int32_t t : {10, 12}) {
      const int y = static_cast<int>(layout.TicksToTop(t)) + 5;
      const QRgb one_pixel = image.pixel(static_cast<int>(left), y);
      EXPECT_LE(test::ColorDistance(
                    one_pixel,
                    test::Blend(ChartPalette::WithAlpha(ChartPalette::Up, 230).rgba(), volume_bar)),
                1)
          << test::Hex(one_pixel);
      EXPECT_EQ(image.pixel(static_cast<int>(left) + 1, y), kBackground);
    }
  }
  // The peak level: a full-width volume bar with the delta bar of 40 / 80 over half of it.
  const QImage image = Draw(Candle(10, 12, 10, 12, {{10, 0, 0}, {11, 20, 60}, {12, 0, 0}}), layout);
  const int y = static_cast<int>(layout.TicksToTop(11)) + 5;
  const QRgb delta_over_volume =
      test::Blend(ChartPalette::WithAlpha(ChartPalette::Down, 230).rgba(), volume_bar);
  EXPECT_LE(test::ColorDistance(image.pixel(static_cast<int>(left + width / 2) - 2, y),
                                delta_over_volume),
            1);
  EXPECT_EQ(image.pixel(static_cast<int>(left + width / 2) + 2, y), volume_bar);
  EXPECT_EQ(image.pixel(static_cast<int>(left + width) - 1, y), volume_bar);
  EXPECT_EQ(image.pixel(static_cast<int>(left + width) + 1, y), kBackground);
}

TEST_F(CandleColumnsTest, ACandleWithoutDetailDrawsOnlyItsWickAndBody) {
  const FootprintLayout layout = Layout();
  const QImage image = Draw(Candle(12, 14, 8, 10, {}), layout);  // bearish, no levels
  const int wick_x = 20 + 5;
  EXPECT_EQ(image.pixel(wick_x, static_cast<int>(layout.TicksToTop(14)) + 1), ChartPalette::Down);
  EXPECT_EQ(image.pixel(wick_x, static_cast<int>(layout.TicksToTop(8) + kRow) - 1),
            ChartPalette::Down);
  EXPECT_EQ(image.pixel(wick_x, static_cast<int>(layout.TicksToTop(8) + kRow) + 1), kBackground);
  EXPECT_EQ(image.pixel(wick_x - 1, static_cast<int>(layout.TicksToTop(14)) + 1), kBackground);
  // The body spans the rows from the open down to the close.
  EXPECT_EQ(image.pixel(21, static_cast<int>(layout.TicksToTop(12)) + 1), ChartPalette::Down);
  EXPECT_EQ(image.pixel(21, static_cast<int>(layout.TicksToTop(10) + kRow) - 1),
            ChartPalette::Down);
  EXPECT_EQ(image.pixel(21, static_cast<int>(layout.TicksToTop(13)) + 1), kBackground);
  EXPECT_EQ(
      test::CountPixels(image, QRect(35, 0, 200, 400), [](QRgb p) { return p != kBackground; }), 0);
}

TEST_F(CandleColumnsTest, WithoutCellsThePointOfControlIsMarkedBesideTheBodyWhenAsked) {
  const FootprintLayout layout = Layout();
  const FrozenCandlePtr candle = Candle(10, 13, 10, 13, {{11, 5, 5}, {12, 40, 40}});
  const int y = static_cast<int>(layout.TicksToTop(12) + kRow / 2);
  renderer_.FootprintMode = false;
  QImage image = Draw(candle, layout);
  EXPECT_EQ(image.pixel(18, y), kBackground);
  renderer_.ShowCandlePointOfControl = true;
  // The mark stands out of the column: a closed or newest column shows it whole as well.
  for (const Path path : {Path::Direct, Path::Closed, Path::Newest}) {
    image = Draw(candle, layout, 20, path);
    EXPECT_EQ(image.pixel(18, y), ChartPalette::PointOfControl);      // 2 px left of the body
    EXPECT_EQ(image.pixel(31, y + 1), ChartPalette::PointOfControl);  // 2 px right of it, 2 wide
    EXPECT_EQ(image.pixel(31, y - 1), kBackground);
    EXPECT_EQ(image.pixel(33, y), kBackground);
    EXPECT_EQ(image.pixel(17, y), kBackground);
  }
  // With cells, the box marks it instead.
  renderer_.FootprintMode = true;
  image = Draw(candle, layout);
  EXPECT_EQ(image.pixel(18, y), kBackground);
}

TEST_F(CandleColumnsTest, RecordedAndNewestColumnsLookLikeAColumnDrawnStraightOntoTheFrame) {
  const FrozenCandlePtr candle = Candle(10, 14, 7, 13,
                                        {{7, 3, 9},
                                         {8, 12, 4},
                                         {9, 30, 5},
                                         {10, 31, 6},
                                         {11, 32, 2},
                                         {12, 8, 8},
                                         {13, 1, 40},
                                         {14, 0, 2}});
  for (const bool numbers : {true, false}) {
    for (const double scale : {1.0, 2.0}) {
      FootprintLayout layout = Layout(numbers);
      layout.HighestTicks = 18;  // the candle's high 4 rows below the top
      const QImage direct = Draw(candle, layout, 20, Path::Direct, scale);
      const QImage closed = Draw(candle, layout, 20, Path::Closed, scale);
      const QImage newest = Draw(candle, layout, 20, Path::Newest, scale);
      // Candle and cells land on the same pixels: only the rounding of blended colours and
      // the blending of glyph edges (gamma-corrected on opaque pixels only) may differ.
      const auto [worst, count] = Difference(direct, closed);
      EXPECT_LE(worst, numbers ? 40 : 2) << "numbers " << numbers << ", scale " << scale;
      EXPECT_GT(count, 0);
      // A candle looks the same before and after it closes.
      EXPECT_EQ(Difference(newest, closed), std::make_pair(0, 0))
          << "numbers " << numbers << ", scale " << scale;
    }
  }
  // One picture per device scale and layout switch; the newest column is never kept.
  EXPECT_EQ(renderer_.RecordedPictureCount(), 4);
  EXPECT_EQ(renderer_.CachedPictureCount(), 4u);
}

TEST_F(CandleColumnsTest, RecordedColumnsLandOnTheSamePixelsAtFractionalPositions) {
  const FrozenCandlePtr candle = Candle(10, 14, 7, 13, {{7, 3, 9}, {9, 30, 5}, {13, 1, 40}});
  // Zoom 1.2 columns at several sub-pixel positions, with rows of auto-fit heights.
  struct Case {
    double X;
    double Row;
    double Scale;
  };
  for (const Case c : {Case{20.3, 15, 1}, Case{20.5, 13.5, 1}, Case{20.8, 13.3, 1},
                       Case{20, 13.3, 1}, Case{20.3, 13.3, 1.5}}) {
    FootprintLayout layout = Layout(false);
    layout.ColumnWidth = 134.4;
    layout.BodyWidth = 12;
    layout.RowHeight = c.Row;
    layout.HighestTicks = 18;
    const QImage direct = Draw(candle, layout, c.X, Path::Direct, c.Scale);
    EXPECT_LE(Difference(direct, Draw(candle, layout, c.X, Path::Closed, c.Scale)).first, 2)
        << "x " << c.X << ", row " << c.Row << ", scale " << c.Scale;
    EXPECT_LE(Difference(direct, Draw(candle, layout, c.X, Path::Newest, c.Scale)).first, 2)
        << "x " << c.X << ", row " << c.Row << ", scale " << c.Scale;
  }
}

TEST_F(CandleColumnsTest, The401stPictureEvictsTheFirst) {
  const FootprintLayout layout = Layout();
  std::vector<FrozenCandlePtr> candles;
  for (int i = 0; i <= 400; ++i) {
    candles.push_back(Candle(10, 11, 10, 11, {{10, 1, 2}, {11, 3, 1}}, 300.0 * i));
  }
  QImage image = Canvas();
  QPainter painter(&image);
  const GlyphFont cell_font(ChartFonts::Typeface(false), 10.2);
  for (int i = 0; i < 400; ++i)
    renderer_.DrawClosedColumn(painter, candles[i], 20, layout, cell_font);
  EXPECT_EQ(renderer_.CachedPictureCount(), 400u);
  // Drawing them again records nothing.
  for (int i = 0; i < 400; ++i)
    renderer_.DrawClosedColumn(painter, candles[i], 40, layout, cell_font);
  EXPECT_EQ(renderer_.RecordedPictureCount(), 400);

  renderer_.DrawClosedColumn(painter, candles[400], 20, layout, cell_font);
  EXPECT_EQ(renderer_.CachedPictureCount(), 400u);
  EXPECT_EQ(renderer_.RecordedPictureCount(), 401);
  renderer_.DrawClosedColumn(painter, candles[1], 20, layout, cell_font);  // still cached
  EXPECT_EQ(renderer_.RecordedPictureCount(), 401);
  renderer_.DrawClosedColumn(painter, candles[0], 20, layout, cell_font);  // evicted: again
  EXPECT_EQ(renderer_.RecordedPictureCount(), 402);
  renderer_.DrawClosedColumn(painter, candles[1], 20, layout, cell_font);  // evicted by it
  EXPECT_EQ(renderer_.RecordedPictureCount(), 403);
  EXPECT_EQ(renderer_.CachedPictureCount(), 400u);
}

TEST_F(CandleColumnsTest, AColumnTallerThan4000PixelsIsDrawnDirectlyEveryTime) {
  FootprintLayout layout = Layout();
  layout.HighestTicks = 300;
  // High and low 300 ticks apart: 301 rows of 15 px, 4515 px.
  const FrozenCandlePtr candle = Candle(0, 300, 0, 300, {{0, 1, 1}, {150, 2, 2}, {300, 3, 3}});
  for (int frame = 0; frame < 2; ++frame) {
    const QImage image = Draw(candle, layout, 20, Path::Closed);
    EXPECT_EQ(renderer_.CachedPictureCount(), 0u);
    EXPECT_EQ(renderer_.RecordedPictureCount(), 0);
    EXPECT_EQ(image.pixel(25, 399), ChartPalette::Up);  // the wick runs through the canvas
    EXPECT_EQ(image.pixel(21, 1), ChartPalette::Up);    // the body starts at the top row
  }
  // 266 rows (3990 px) are recorded.
  const FrozenCandlePtr shorter = Candle(0, 265, 0, 265, {{0, 1, 1}});
  Draw(shorter, layout, 20, Path::Closed);
  EXPECT_EQ(renderer_.RecordedPictureCount(), 1);
}

TEST_F(CandleColumnsTest, HeikinAshiStartsUpTo100CandlesBeforeTheFirstVisible) {
  EXPECT_EQ(FootprintRenderer::HeikinAshiFirstIndex(0), 0);
  EXPECT_EQ(FootprintRenderer::HeikinAshiFirstIndex(100), 0);
  EXPECT_EQ(FootprintRenderer::HeikinAshiFirstIndex(101), 1);
  EXPECT_EQ(FootprintRenderer::HeikinAshiFirstIndex(150), 50);
}

// Two candles: the second is bearish (close below open) but its Heikin-Ashi bar is bullish.
core::CandleList TwoCandles() {
  auto closed = std::make_shared<core::FrozenCandleArray>();
  closed->push_back(Candle(40, 48, 36, 44, {}, 0));    // 10, 12, 9, 11
  closed->push_back(Candle(46, 52, 40, 44, {}, 300));  // 11.5, 13, 10, 11
  return core::CandleList(closed, 2, nullptr);
}

TEST_F(CandleColumnsTest, StyledCandlesDrawHeikinAshiBarsAndTheLineThroughTheCloses) {
  FootprintLayout layout = Layout();
  layout.HighestTicks = 60;
  layout.RowHeight = 5;
  layout.EndIndex = 2;
  const core::CandleList candles = TwoCandles();
  auto centre_x = [&](int32_t i) { return static_cast<int>(layout.ColumnLeft(i) + 56); };

  renderer_.Style = core::ChartStyle::HeikinAshi;
  QImage image = Canvas();
  {
    QPainter painter(&image);
    renderer_.DrawStyledCandles(painter, candles, layout);
  }
  // Second bar: open 10.5, close 11.375 (on the grid 11.5), high 13, low 10: bullish.
  const int body_y = static_cast<int>(layout.PriceToTop(11)) + 2;
  EXPECT_EQ(image.pixel(centre_x(1) + 5, body_y), ChartPalette::Up);
  // Body width 0.6 x 112 kept to 24: 12 each side of the centre.
  EXPECT_EQ(image.pixel(centre_x(1) + 11, body_y), ChartPalette::Up);
  EXPECT_EQ(image.pixel(centre_x(1) + 13, body_y), kBackground);
  // Wick from the high at 13 to the low at 10.
  EXPECT_EQ(image.pixel(centre_x(1), static_cast<int>(layout.PriceToTop(13)) + 1),
            ChartPalette::Up);
  EXPECT_EQ(image.pixel(centre_x(1), static_cast<int>(layout.PriceToTop(10)) + 3),
            ChartPalette::Up);
  EXPECT_EQ(image.pixel(centre_x(1), static_cast<int>(layout.PriceToTop(13)) - 2), kBackground);

  renderer_.Style = core::ChartStyle::Line;
  image = Canvas();
  {
    QPainter painter(&image);
    renderer_.DrawStyledCandles(painter, candles, layout);
  }
  // From the first centre to the second (flat ends), through the middle of the close's row.
  const int y = static_cast<int>(layout.PriceToTop(11) + layout.RowHeight / 2);
  for (const int x : {centre_x(0), (centre_x(0) + centre_x(1)) / 2, centre_x(1) - 1}) {
    EXPECT_LT(test::ColorDistance(image.pixel(x, y), ChartPalette::StyledLine), 30)
        << x << ": " << test::Hex(image.pixel(x, y));
  }
  EXPECT_EQ(image.pixel(centre_x(0) - 2, y), kBackground);
  EXPECT_EQ(image.pixel(centre_x(1) + 1, y), kBackground);
  EXPECT_EQ(image.pixel(centre_x(0), static_cast<int>(layout.PriceToTop(11)) - 8), kBackground);
  EXPECT_EQ(renderer_.RecordedPictureCount(), 0);
}

}  // namespace
}  // namespace vc::render
