// The trading lines, the crosshair and the HUD of a frame.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/chart/ChartGeometry.h"
#include "core/chart/Crosshair.h"
#include "core/chart/TradingLineGeometry.h"
#include "core/chart/TradingOverlay.h"
#include "render/ChartFonts.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "support/PixelProbe.h"
#include "support/SeededChart.h"

namespace vc::render {
namespace {

using core::FootprintLayout;

constexpr QRgb kBackground = ChartPalette::Background;

// A price area 600 px wide and 400 px high with rows of `row_height` px from tick 1000 down.
FootprintLayout PlainLayout(double row_height = 10) {
  FootprintLayout layout;
  layout.RowHeight = row_height;
  layout.PlotHeight = 400;
  layout.AxisLeft = 600;
  layout.Width = 678;
  layout.Height = 460;
  layout.HighestTicks = 1000;
  layout.LowestTicks = 1000 - static_cast<int32_t>(400 / row_height) + 1;
  layout.TickSize = 0.25;
  return layout;
}

QImage Canvas(int width = 700, int height = 500) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(kBackground);
  return image;
}

// Draws on a fresh canvas whose origin is `dy` pixels down.
QImage Draw(const std::function<void(QPainter&)>& step, double dy = 0) {
  QImage image = Canvas();
  QPainter painter(&image);
  painter.translate(0, dy);
  step(painter);
  painter.end();
  return image;
}

int Changed(const QImage& image) {
  return test::CountPixels(image, image.rect(), [](QRgb p) { return p != kBackground; });
}

core::TradingLine Line(double price, bool dashed, std::string color = "#3ddc6f") {
  core::TradingLine line;
  line.Price = price;
  line.Label = "Buy limit 1";
  line.Color = std::move(color);
  line.Dashed = dashed;
  line.Closable = true;
  line.CancelOrderId = 7;
  return line;
}

core::TradingOverlay Overlay(std::vector<core::TradingLine> lines) {
  return core::TradingOverlay{
      std::make_shared<const std::vector<core::TradingLine>>(std::move(lines))};
}

// The price whose row centre lies at y on a layout of 2 px rows: y = (1000 - ticks) x 2 + 1.
double PriceAtY(int y) { return (1000 - (y - 1) / 2) * 0.25; }

TEST(TradingLinesRenderTest, ALineMoreThan22PixelsOffThePriceAreaIsSkippedWhole) {
  FootprintRenderer renderer;
  const FootprintLayout layout = PlainLayout(2);
  auto drawn = [&](int y) {
    const core::TradingOverlay overlay = Overlay({Line(PriceAtY(y), false)});
    // 50 px down, so that what lies above the price area is on the canvas; no clip.
    return Changed(Draw([&](QPainter& p) { renderer.DrawTradingLines(p, layout, &overlay); }, 50));
  };
  EXPECT_GT(drawn(-21), 0);
  EXPECT_EQ(drawn(-23), 0);
  EXPECT_GT(drawn(421), 0);
  EXPECT_EQ(drawn(423), 0);
}

TEST(TradingLinesRenderTest, DashedLinesAreOneAndAHalfSolidOnesTwoPixelsWide) {
  FootprintRenderer renderer;
  const FootprintLayout layout = PlainLayout();
  // Row centres at y 105 and 205, drawn at twice the size so that half pixels show.
  const core::TradingOverlay overlay = Overlay({Line(247.5, true), Line(245, false)});
  QImage image = Canvas(1400, 1000);
  QPainter painter(&image);
  painter.scale(2, 2);
  renderer.DrawTradingLines(painter, layout, &overlay);
  painter.end();
  const QRgb green = 0xFF3DDC6F;
  auto rows_at = [&](int x, int centre) {
    int rows = 0;
    for (int y = centre - 10; y <= centre + 10; ++y) rows += image.pixel(x, y) == green ? 1 : 0;
    return rows;
  };
  // Solid: every column 4 device pixels thick.
  for (int x = 0; x < 400; ++x) ASSERT_EQ(rows_at(x, 410), 4) << x;
  // Dashed: 3 device pixels thick, 4 px drawn and 3 px left out.
  int drawn = 0;
  int gaps = 0;
  for (int x = 0; x < 400; ++x) {
    const int rows = rows_at(x, 210);
    if (rows > 0) {
      EXPECT_EQ(rows, 3) << x;
    }
    (rows > 0 ? drawn : gaps) += 1;
  }
  EXPECT_NEAR(drawn, 400 * 4 / 7, 8);
  EXPECT_NEAR(gaps, 400 * 3 / 7, 8);
}

TEST(TradingLinesRenderTest, ALabelOfTheUsualHeightGetsAnEighteenPixelCloseButton) {
  FootprintRenderer renderer;
  const core::ChartRect label{100, 100, 150, 22};
  const core::ChartRect close = core::TradingLineGeometry::CloseBox(label);
  const QImage image = Draw([&](QPainter& p) { renderer.DrawCloseButton(p, close, label); });
  auto dark = [](QRgb p) { return qRed(p) < qRed(kBackground) - 4; };
  // A row and a column that the cross does not pass through.
  EXPECT_EQ(test::CountPixels(image, QRect(200, 104, 80, 1), dark), 18);
  EXPECT_EQ(test::CountPixels(image, QRect(231, 90, 1, 40), dark), 18);
  EXPECT_TRUE(dark(image.pixel(229, 110)));
  EXPECT_TRUE(dark(image.pixel(246, 110)));
  // The white cross through the middle.
  EXPECT_GT(qRed(image.pixel(238, 111)), 200);
}

// The leftmost column of the order-mode hint, ignoring the vertical crosshair line.
int HintLeft(double x) {
  FootprintRenderer renderer;
  core::CrosshairInfo crosshair;
  crosshair.X = x;
  crosshair.PriceTicks = 980;  // rows 200 ... 210, clear of the hint
  crosshair.OrderMode = true;
  const QImage image =
      Draw([&](QPainter& p) { renderer.DrawCrosshairLines(p, crosshair, PlainLayout()); });
  for (int column = 0; column < 600; ++column) {
    if (std::abs(column - x) <= 2) continue;
    if (test::CountPixels(image, QRect(column, 18, 1, 14),
                          [](QRgb p) { return test::ColorDistance(p, kBackground) > 60; }) > 0) {
      return column;
    }
  }
  return -1;
}

TEST(CrosshairRenderTest, TheOrderModeHintStaysClearOfTheAxis) {
  EXPECT_NEAR(HintLeft(500), 340, 2);  // 600 - 260
  EXPECT_NEAR(HintLeft(100), 108, 2);
}

class CrosshairLabelTest : public ::testing::Test {
 protected:
  CrosshairLabelTest() {
    core::ChartView view;
    view.Zoom = 0.5;
    std::optional<double> followed;
    layout_ = *core::ChartGeometry::Compute(snapshot_->Candles, 0.25, 960, 540, view, followed, 0);
  }

  // The crosshair's time label at x: its left edge and width, read from the picture.
  std::pair<int, int> TimeLabel(const core::ChartSnapshot& snapshot, double x) {
    core::CrosshairInfo crosshair;
    crosshair.X = x;
    crosshair.PriceTicks = layout_.HighestTicks - 10;
    crosshair.Price = core::PriceMath::TicksToPrice(crosshair.PriceTicks, 0.25);
    QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    QPainter painter(&image);
    renderer_.DrawCrosshairLabel(painter, crosshair, layout_, snapshot);
    painter.end();
    const int row = static_cast<int>(layout_.VolumeTop() + layout_.VolumeHeight + 36 + 2);
    int left = -1;
    int width = 0;
    for (int column = 0; column < 960; ++column) {
      if (image.pixel(column, row) != ChartPalette::CrosshairLabel) continue;
      if (left < 0) left = column;
      ++width;
    }
    return {left, width};
  }
  double ExpectedWidth(const core::ChartSnapshot& snapshot, double x) const {
    const auto time =
        core::Crosshair::TimeAt(snapshot.Candles, snapshot.Timeframe->Seconds, layout_, x);
    const QFont font = ChartFonts::Sized(ChartFonts::Typeface(false), 11);
    return QFontMetricsF(font).horizontalAdvance(QString::fromStdString(
               core::Crosshair::TimeText(*time, snapshot.Timeframe->Seconds))) +
           14;
  }

  FootprintRenderer renderer_;
  core::ChartSnapshotPtr snapshot_ = test::SeededEsSnapshot(40);
  FootprintLayout layout_;
};

TEST_F(CrosshairLabelTest, AnIntradayChartShowsTheTimeAndADailyOneTheDate) {
  const auto [left, width] = TimeLabel(*snapshot_, 400);
  EXPECT_NEAR(width, ExpectedWidth(*snapshot_, 400), 1.5);
  EXPECT_LT(width, 60);

  auto daily = std::make_shared<core::ChartSnapshot>(*snapshot_);
  daily->Timeframe = &core::Timeframes::D1;
  const auto [daily_left, daily_width] = TimeLabel(*daily, 400);
  EXPECT_NEAR(daily_width, ExpectedWidth(*daily, 400), 1.5);
  EXPECT_GT(daily_width, width + 20);
  EXPECT_NEAR(daily_left + daily_width / 2.0, 400, 1.5);  // centred on the crosshair
}

TEST_F(CrosshairLabelTest, NearTheLeftEdgeTheTimeLabelStaysInside) {
  const auto [left, width] = TimeLabel(*snapshot_, 4);
  EXPECT_EQ(left, 0);
  EXPECT_GT(width, 20);
}

std::vector<core::HudRow> ThreeRows() {
  return {core::HudRow{"Trend", {{{"M5 ", "#aaaaaa", 1.0}, {"\u25b2", "#00ff00", 1.5}}}},
          core::HudRow{"Confluencia", {{{"Rango", "#ffa500", 1.0}}}},
          core::HudRow{"Vol", {{{"12t / $150", "#00ff00", 1.0}}}}};
}

TEST(HudRenderTest, ThreeRowsUnderTop32SpanY18To75) {
  FootprintRenderer renderer;
  const QImage image = Draw([&](QPainter& p) { renderer.DrawHudRows(p, ThreeRows(), 32, 600); });
  // Down the column just inside the box's right edge, clear of the texts.
  int first = -1;
  int last = -1;
  for (int y = 0; y < 120; ++y) {
    if (image.pixel(597, y) == kBackground) continue;
    if (first < 0) first = y;
    last = y;
  }
  // The border is one pixel wide, centred on the box's edges at 18 and 75.
  EXPECT_EQ(first, 17);
  EXPECT_EQ(last, 75);
  EXPECT_LE(
      test::ColorDistance(image.pixel(597, 46), test::Blend(ChartPalette::HudBox, kBackground)), 1);
  EXPECT_EQ(Changed(Draw([&](QPainter& p) { renderer.DrawHudRows(p, {}, 32, 600); })), 0);
}

TEST(HudRenderTest, TheHudNeedsCandlesAndItsRowsNeedTheTrackersValues) {
  FootprintRenderer renderer;
  const FootprintLayout layout = PlainLayout();
  core::ChartSnapshot snapshot = *test::SeededEsSnapshot(20);
  ASSERT_TRUE(snapshot.Hud.has_value());
  auto header_and_box = [&](const core::ChartSnapshot& shown) {
    const QImage image = Draw([&](QPainter& p) { renderer.DrawHud(p, shown, layout, nullptr); });
    return std::pair(
        test::CountPixels(image, QRect(0, 0, 200, 16), [](QRgb p) { return p != kBackground; }) > 0,
        image.pixel(590, 46) != kBackground);
  };
  EXPECT_EQ(header_and_box(snapshot), std::pair(true, true));
  snapshot.Hud.reset();
  EXPECT_EQ(header_and_box(snapshot), std::pair(true, false));
  snapshot.Candles = core::CandleList::Empty();
  EXPECT_EQ(header_and_box(snapshot), std::pair(false, false));
}

}  // namespace
}  // namespace vc::render
