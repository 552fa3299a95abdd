#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/chart/ChartGeometry.h"
#include "core/indicators/BarTimerSettings.h"
#include "core/marketdata/PriceMath.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "support/PixelProbe.h"
#include "support/SeededChart.h"
#include "support/TimeZoneGuard.h"

namespace vc::render {
namespace {

using core::ChartGeometry;
using core::ChartSnapshotPtr;
using core::ChartStyle;
using core::ChartView;
using core::FootprintLayout;
using core::FrozenCandle;

constexpr int kWidth = 960;
constexpr int kHeight = 540;

// Seven closed columns at 15 px rows, moved down so that the stacked sell imbalance of candle 52
// is on screen; the forming candle lies right of the view.
ChartView ReferenceView() {
  ChartView view;
  view.Zoom = 1.0;
  view.AutoFit = false;
  view.ScrollCandles = 2;
  view.VerticalOffsetTicks = -35;
  return view;
}

// The seeded chart with its HUD as at any time of day: the engine raises the session warning
// in the five minutes before a session opens, which would change the picture then.
const ChartSnapshotPtr& Snapshot() {
  static const ChartSnapshotPtr snapshot = [] {
    auto copy = std::make_shared<core::ChartSnapshot>(*test::SeededEsSnapshot(60));
    if (copy->Hud) copy->Hud->SessionWarning = false;
    return ChartSnapshotPtr(std::move(copy));
  }();
  return snapshot;
}

FootprintLayout LayoutFor(const ChartView& view) {
  std::optional<double> followed;
  const std::optional<FootprintLayout> layout = ChartGeometry::Compute(
      Snapshot()->Candles, Snapshot()->Instrument->TickSize, kWidth, kHeight, view, followed, 0);
  EXPECT_TRUE(layout.has_value());
  return layout.value_or(FootprintLayout{});
}

QImage RenderFrame(FootprintRenderer& renderer, const FootprintLayout& layout) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);  // the frame must paint every pixel itself
  QPainter painter(&image);
  renderer.Render(painter, *Snapshot(), layout);
  return image;
}

// The closed column of a candle, its cell geometry and the pixel rows of its levels.
struct Cells {
  double Left = 0;
  double Width = 0;
  double Half = 0;
  double TopOf(const FootprintLayout& layout, int32_t ticks) const {
    return layout.TicksToTop(ticks);
  }
};

Cells CellsOf(const FootprintLayout& layout, int32_t index) {
  Cells cells;
  cells.Left = layout.ColumnLeft(index) + layout.BodyWidth + 4;
  cells.Width = layout.ColumnWidth - layout.BodyWidth - 4;
  cells.Half = 0.34 * cells.Width;
  return cells;
}

bool IsVisibleRow(const FootprintLayout& layout, int32_t ticks) {
  return ticks <= layout.HighestTicks - 1 && ticks >= layout.LowestTicks + 1;
}

TEST(FootprintFrameTest, MatchesTheReferenceImage) {
  // The reference shows the time axis on Madrid's clock.
  const test::TimeZoneGuard madrid("Europe/Madrid");
  FootprintRenderer renderer;
  const QImage image = RenderFrame(renderer, LayoutFor(ReferenceView()));
  const QString reference = QStringLiteral(VC_TEST_DATA_DIR "/render/footprint-frame.png");
  if (qEnvironmentVariableIsSet("VC_UPDATE_REFERENCE_IMAGES")) {
    QDir().mkpath(QFileInfo(reference).path());
    ASSERT_TRUE(image.save(reference, "PNG", 0));  // the smallest file
  }
  const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_FALSE(expected.isNull()) << "no reference image; run once with "
                                     "VC_UPDATE_REFERENCE_IMAGES=1 and review the picture";
  ASSERT_EQ(expected.size(), image.size());

  // Glyph edges may differ by a few levels between FreeType builds; shapes must not.
  int differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      differing += test::ColorDistance(image.pixel(x, y), expected.pixel(x, y)) > 24 ? 1 : 0;
    }
  }
  const int allowed = image.width() * image.height() / 500;  // 0.2 %
  if (differing > allowed) {
    const QString actual = QDir::temp().filePath(QStringLiteral("footprint-frame-actual.png"));
    image.save(actual);
    FAIL() << differing << " pixels differ from the reference (at most " << allowed
           << "); this frame is in " << actual.toStdString();
  }
}

// The layout of the reference view without the HUD, whose box covers candles at the top right.
FootprintLayout LayoutWithoutHud() {
  FootprintLayout layout = LayoutFor(ReferenceView());
  layout.ShowHud = false;
  return layout;
}

TEST(FootprintFrameTest, PixelProbesOfCellsCandlesAndMarks) {
  FootprintRenderer renderer;
  const FootprintLayout layout = LayoutWithoutHud();
  const QImage image = RenderFrame(renderer, layout);
  const auto& candles = Snapshot()->Candles;

  int cells_probed = 0;
  int boxes_probed = 0;
  int bodies_probed = 0;
  for (int32_t i = layout.StartIndex; i < layout.EndIndex; ++i) {
    const FrozenCandle& candle = candles[i];
    const Cells cells = CellsOf(layout, i);
    if (cells.Left < 0) continue;  // partly left of the view

    // Background of every visible cell without a number lane crossing its left edge.
    for (int32_t level = 0; level < candle.LevelCount(); ++level) {
      const int32_t t = candle.LevelTicks()[static_cast<size_t>(level)];
      if (!IsVisibleRow(layout, t) || t == candle.PointOfControlTicks) continue;
      const double volume = candle.BuyVolumes()[static_cast<size_t>(level)] +
                            candle.SellVolumes()[static_cast<size_t>(level)];
      const int alpha = static_cast<int>(volume / candle.PeakLevelVolume * 90 + 25);
      const QRgb expected =
          test::Blend(ChartPalette::WithAlpha(ChartPalette::CellBackground, alpha).rgba(),
                      ChartPalette::Background);
      const QPoint probe(static_cast<int>(cells.Left) + 2,
                         static_cast<int>(layout.TicksToTop(t)) + 2);
      EXPECT_LE(test::ColorDistance(image.pixel(probe), expected), 2)
          << "candle " << i << " level " << t << ": " << test::Hex(image.pixel(probe));
      ++cells_probed;
    }

    // The point-of-control box: its top edge crosses the gap between the number lanes.
    if (candle.PointOfControlTicks && IsVisibleRow(layout, *candle.PointOfControlTicks)) {
      const double top = layout.TicksToTop(*candle.PointOfControlTicks);
      const int x = static_cast<int>(cells.Left + cells.Half);
      const QRect edge = test::CoveredPixels(x, top - 0.5, x + 1, top + 0.5);
      EXPECT_EQ(image.pixel(edge.topLeft()), ChartPalette::PointOfControl) << "candle " << i;
      ++boxes_probed;
    }

    // The body, in the candle's direction.
    const double body_top =
        layout.TicksToTop(core::PriceMath::PriceToTicks(std::max(candle.Open, candle.Close), 0.25));
    if (body_top > 0 && body_top + 2 < layout.PlotHeight) {
      const QPoint probe(static_cast<int>(layout.ColumnLeft(i)) + 4,
                         static_cast<int>(body_top) + 1);
      EXPECT_EQ(image.pixel(probe), candle.IsBullish() ? ChartPalette::Up : ChartPalette::Down)
          << "candle " << i;
      ++bodies_probed;
    }
  }
  EXPECT_GT(cells_probed, 50);
  EXPECT_GT(boxes_probed, 1);
  EXPECT_GT(bodies_probed, 1);

  // Candle 52 has a stack of three sell imbalances: its sell numbers are orange there, and
  // nowhere else in its sell lane.
  const Cells cells = CellsOf(layout, 52);
  auto orange_in_row = [&](int32_t t) {
    const double top = layout.TicksToTop(t);
    return test::CountPixels(
        image, test::CoveredPixels(cells.Left, top, cells.Left + cells.Half, top + 14),
        [](QRgb p) { return test::ColorDistance(p, ChartPalette::SellImbalance) < 60; });
  };
  for (int32_t t : {27468, 27469, 27470}) {
    ASSERT_TRUE(candles[52].IsInSellStack(t, 3));
    EXPECT_GT(orange_in_row(t), 5) << "row " << t;
  }
  EXPECT_EQ(orange_in_row(27467), 0);
  EXPECT_EQ(orange_in_row(27471), 0);

  // The corner under the price axis, right of the summary band, stays background.
  EXPECT_EQ(image.pixel(kWidth - 2, kHeight - 2), ChartPalette::Background);
}

TEST(FootprintFrameTest, ABadColourTextPaintsMagenta) {
  FootprintRenderer renderer;
  QImage image = RenderFrame(renderer, LayoutFor(ReferenceView()));
  QPainter painter(&image);
  painter.fillRect(QRect(10, 10, 4, 4), renderer.ColorOf("rojo"));
  painter.fillRect(QRect(20, 10, 4, 4), renderer.ColorOf("#2ea67a"));
  painter.end();
  EXPECT_EQ(image.pixel(11, 11), 0xFFFF00FFu);
  EXPECT_EQ(image.pixel(21, 11), ChartPalette::Up);
}

TEST(FootprintFrameTest, ClosedColumnsAreRecordedOnceAndReusedWhileTheViewMoves) {
  FootprintRenderer renderer;
  ChartView view = ReferenceView();
  const FootprintLayout first = LayoutFor(view);
  ASSERT_LT(first.EndIndex, Snapshot()->Candles.Count());  // no forming candle in view
  RenderFrame(renderer, first);
  const int64_t visible = first.EndIndex - first.StartIndex;
  EXPECT_EQ(renderer.RecordedPictureCount(), visible);
  RenderFrame(renderer, first);
  EXPECT_EQ(renderer.RecordedPictureCount(), visible);

  // Panning vertically and scrolling sideways by one candle: only the newly shown one is new.
  view.VerticalOffsetTicks = -20;
  RenderFrame(renderer, LayoutFor(view));
  EXPECT_EQ(renderer.RecordedPictureCount(), visible);
  view.ScrollCandles = 3;
  const FootprintLayout scrolled = LayoutFor(view);
  ASSERT_EQ(scrolled.StartIndex, first.StartIndex - 1);
  RenderFrame(renderer, scrolled);
  EXPECT_EQ(renderer.RecordedPictureCount(), visible + 1);

  // Another row height records every visible column again.
  view.VerticalScale = 1.2;
  RenderFrame(renderer, LayoutFor(view));
  EXPECT_EQ(renderer.RecordedPictureCount(), 2 * visible + 1);

  // Each footprint mode has its own pictures: switching back reuses the first ones.
  renderer.FootprintMode = false;
  RenderFrame(renderer, LayoutFor(view));
  EXPECT_EQ(renderer.RecordedPictureCount(), 3 * visible + 1);
  renderer.FootprintMode = true;
  RenderFrame(renderer, LayoutFor(view));
  EXPECT_EQ(renderer.RecordedPictureCount(), 3 * visible + 1);

  renderer.ClearCache();
  EXPECT_EQ(renderer.CachedPictureCount(), 0u);
  RenderFrame(renderer, LayoutFor(view));
  EXPECT_EQ(renderer.RecordedPictureCount(), 4 * visible + 1);
}

TEST(FootprintFrameTest, TheCacheMayBeClearedFromAnotherThreadWhileFramesAreDrawn) {
  FootprintRenderer renderer;
  const FootprintLayout layout = LayoutFor(ReferenceView());
  const QImage reference = RenderFrame(renderer, layout);
  std::atomic<bool> done{false};
  std::thread ui([&] {
    while (!done.load()) renderer.ClearCache();
  });
  for (int frame = 0; frame < 30; ++frame) {
    EXPECT_EQ(RenderFrame(renderer, layout), reference) << "frame " << frame;
  }
  done = true;
  ui.join();
}

TEST(FootprintFrameTest, TheNewestCandleIsNeverRecorded) {
  FootprintRenderer renderer;
  ChartView view;
  view.Zoom = 1.0;
  const FootprintLayout layout = LayoutFor(view);
  ASSERT_EQ(layout.EndIndex, Snapshot()->Candles.Count());
  RenderFrame(renderer, layout);
  EXPECT_EQ(renderer.RecordedPictureCount(), layout.EndIndex - layout.StartIndex - 1);
}

TEST(FootprintFrameTest, LineStyleDrawsNoColumnsAndRecordsNoPicture) {
  FootprintRenderer renderer;
  renderer.Style = ChartStyle::Line;
  const FootprintLayout layout = LayoutWithoutHud();
  const QImage image = RenderFrame(renderer, layout);
  EXPECT_EQ(renderer.RecordedPictureCount(), 0);
  // No candle body in the price area (the bar statistics below it are coloured by delta).
  EXPECT_EQ(
      test::CountPixels(image, test::CoveredPixels(0, 0, layout.AxisLeft, layout.PlotHeight),
                        [](QRgb p) { return p == ChartPalette::Up || p == ChartPalette::Down; }),
      0);
  // The line passes through the middle of the close's row at the column centre.
  int on_line = 0;
  for (int32_t i = layout.StartIndex; i < layout.EndIndex; ++i) {
    const double y = layout.PriceToTop(Snapshot()->Candles[i].Close) + layout.RowHeight / 2;
    if (y < 2 || y > layout.PlotHeight - 2) continue;
    const QPoint centre(static_cast<int>(layout.ColumnLeft(i) + layout.ColumnWidth / 2),
                        static_cast<int>(y));
    EXPECT_LT(test::ColorDistance(image.pixel(centre), ChartPalette::StyledLine), 40)
        << "candle " << i << ": " << test::Hex(image.pixel(centre));
    ++on_line;
  }
  EXPECT_GT(on_line, 0);
}

TEST(FootprintFrameTest, AFrameWithoutCandlesDrawsOnlyThePriceAxis) {
  FootprintRenderer renderer;
  FootprintLayout layout = LayoutFor(ReferenceView());
  const auto empty = core::ChartSnapshot::EmptyFor(Snapshot()->Instrument, core::Timeframes::M5);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  FrameInputs inputs;
  inputs.BarTimer = std::make_shared<core::BarTimerSettings>();
  for (const ChartStyle style : {ChartStyle::Candles, ChartStyle::Line, ChartStyle::HeikinAshi}) {
    renderer.Style = style;
    EXPECT_NO_THROW(renderer.Render(painter, *empty, layout, inputs));
  }
  painter.end();
  // Left of the axis only the grid of the price labels and the volume panel's separator.
  EXPECT_EQ(test::CountPixels(
                image, test::CoveredPixels(0, 0, layout.AxisLeft, kHeight),
                [](QRgb p) { return p != ChartPalette::Background && p != ChartPalette::Grid; }),
            0);
  EXPECT_GT(test::CountPixels(image, test::CoveredPixels(0, 0, layout.AxisLeft, kHeight),
                              [](QRgb p) { return p == ChartPalette::Grid; }),
            0);
}

}  // namespace
}  // namespace vc::render
