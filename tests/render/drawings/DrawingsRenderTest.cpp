/*
 * Renders one seeded chart with and without a drawings overlay and judges each drawing by the
 * pixels that changed between the two frames. Each test builds its own fixture, takes positions
 * from its layout and projection, and puts shapes into an overlay that names the listed, selected
 * and preview drawings and the measurement. Strokes are checked by single pixels or by coverage
 * summed across the line, texts by the bounds of their ink. Both frames must come from the same
 * fixture, since the comparison relies on identical candles and layout behind the drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "render/ChartPalette.h"
#include "render/drawings/DrawingsFixture.h"
#include "support/LocaleGuard.h"

namespace vc::render {
namespace {

using core::DrawingKind;
using core::DrawingLineStyle;
using core::DrawingStyle;
using test::DrawingsFixture;
using test::InkOf;
using test::MakeDrawing;
using test::OverlayOf;
using vc::test::Blend;
using vc::test::ColorDistance;

// Opaque, because they are compared with pixels of a frame filled with white. The first two equal
// the "#00ffff" and "#00ff00" strings given to Style; kLock is expected of both the handles and
// the lock mark.
constexpr QRgb kCyan = 0xFF00FFFF;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kLock = 0xFFF2CC60;

// The default text colour equals kGreen, so a test that strokes in another colour can find the
// text alone by its ink.
DrawingStyle Style(const char* color, double width, DrawingLineStyle line = DrawingLineStyle::Solid,
                   const char* text_color = "#00ff00") {
  return {color, width, line, text_color};
}

TEST(DrawingsRenderTest, ASelectedLineIsOneAndAHalfPixelsWider) {
  DrawingsFixture chart;
  // Both ends share this price, so the line is horizontal and the coverage summed down one column
  // is its width.
  const double price = chart.PriceAt(20);
  const auto line =
      MakeDrawing(DrawingKind::TrendLine, {{chart.TimeAt(2), price}, {chart.TimeAt(20), price}},
                  Style("#00ffff", 1.5));
  const QImage base = chart.Base();
  const auto unselected = OverlayOf({line});
  const auto selected = OverlayOf({line}, line);
  const QImage thin = chart.Render(&unselected);
  const QImage thick = chart.Render(&selected);
  // Column 10 lies well between the ends at 2 and 20, so handles at the selected line's points
  // don't add to the measured width.
  const int x = static_cast<int>(chart.X(chart.TimeAt(10)));
  EXPECT_NEAR(test::WidthAcross(thin, base, x, chart.Y(price), kCyan), 1.5, 0.3);
  EXPECT_NEAR(test::WidthAcross(thick, base, x, chart.Y(price), kCyan), 3.0, 0.3);
  // An overlay with an empty list must give exactly the frame drawn with no overlay at all.
  const auto nothing = OverlayOf({});
  EXPECT_EQ(chart.Render(&nothing), base);

  // Selected by value is not selected: the frame knows the drawing by identity.
  const auto copy = std::make_shared<core::Drawing>(*line);
  // The copy equals the line in every field but is another object, so the listed line must keep
  // its thin stroke.
  const auto equal_copy = OverlayOf({line}, copy);
  EXPECT_EQ(chart.Render(&equal_copy), thin);
}

TEST(DrawingsRenderTest, HandlesForTheSelectionAndALockMarkInsteadWhenLocked) {
  DrawingsFixture chart;
  const double price = chart.PriceAt(20);
  const double time = chart.TimeAt(5);
  auto ray = MakeDrawing(DrawingKind::HorizontalRay, {{time, price}}, Style("#00ffff", 1));
  const QImage base = chart.Base();
  const int sx = static_cast<int>(chart.X(time));
  const int sy = static_cast<int>(chart.Y(price));
  // Both probes lie off the 1 px ray: one up and left of its only point, the other up and right of
  // it. Each mark can thus be tested without the stroke or the other mark.
  const QPoint handle(sx - 3, sy - 3);
  const QPoint lock_body(sx + 11, sy - 8);

  const auto selected = OverlayOf({ray}, ray);
  const QImage with_handles = chart.Render(&selected);
  EXPECT_EQ(with_handles.pixel(handle), kLock);
  EXPECT_EQ(with_handles.pixel(lock_body), base.pixel(lock_body));

  // The locked copy is passed both as the listed and as the selected drawing, since selection goes
  // by identity.
  auto locked = std::make_shared<core::Drawing>(*ray);
  locked->Locked = true;
  const auto locked_selected = OverlayOf({locked}, locked);
  const QImage with_lock = chart.Render(&locked_selected);
  EXPECT_EQ(with_lock.pixel(handle), base.pixel(handle));
  EXPECT_EQ(with_lock.pixel(lock_body), kLock);
  // The shackle's top stands above the body.
  EXPECT_EQ(InkOf(with_lock, base, QRect(sx + 6, sy - 17, 11, 4), kLock, 90).isEmpty(), false);
}

TEST(DrawingsRenderTest, APreviewIsTranslucentWithoutHandlesOrLock) {
  DrawingsFixture chart;
  const double price = chart.PriceAt(20);
  const double time = chart.TimeAt(5);
  auto preview = MakeDrawing(DrawingKind::HorizontalRay, {{time, price}}, Style("#00ffff", 4));
  preview->Locked = true;
  // The same locked drawing is also passed as the selected one, so handles or a lock would show
  // here if being a preview did not rule them out.
  const auto overlay = OverlayOf({}, preview, preview);
  const QImage base = chart.Base();
  const QImage image = chart.Render(&overlay);
  const QPoint centre(static_cast<int>(chart.X(chart.TimeAt(12))),
                      static_cast<int>(chart.Y(price)));
  EXPECT_LE(ColorDistance(image.pixel(centre),
                          Blend(ChartPalette::WithAlpha(kCyan, 150).rgba(), base.pixel(centre))),
            2);
  const int sx = static_cast<int>(chart.X(time));
  const int sy = static_cast<int>(chart.Y(price));
  // The area runs from 6 px left to 17 px right of the point and from 20 px above to 6 px below,
  // which takes in both the handle and the lock probes of the previous test.
  EXPECT_TRUE(InkOf(image, base, QRect(sx - 6, sy - 20, 24, 27), kLock, 40).isEmpty());
}

TEST(DrawingsRenderTest, AnInvalidColourDrawsMagenta) {
  DrawingsFixture chart;
  const double price = chart.PriceAt(20);
  const auto line =
      MakeDrawing(DrawingKind::HorizontalLine, {{chart.TimeAt(3), price}}, Style("amarillo", 4));
  // The line is 4 px wide, so the pixel at its centre is fully covered and can be compared
  // exactly.
  const auto overlay = OverlayOf({line});
  const QImage image = chart.Render(&overlay);
  EXPECT_EQ(
      image.pixel(static_cast<int>(chart.X(chart.TimeAt(8))), static_cast<int>(chart.Y(price))),
      0xFFFF00FFu);
}

// The share of the columns (or rows) along a line in which it left ink.
double InkShare(const QImage& image, const QImage& base, QRgb color, int from, int to,
                const std::function<QRect(int)>& cross) {
  // Counts i from `from` up to but not including `to`, which must be larger or the division has no
  // columns. The tight tolerance of 20 leaves out faint, partly covered pixels.
  int inked = 0;
  for (int i = from; i < to; ++i)
    inked += InkOf(image, base, cross(i), color, 20).isEmpty() ? 0 : 1;
  return static_cast<double>(inked) / (to - from);
}

TEST(DrawingsRenderTest, ADottedRetracementKeepsItsLevelColoursAndADashedAnchor) {
  DrawingsFixture chart;
  const double time = chart.TimeAt(4);
  const double low = chart.PriceAt(60);
  const double high = chart.PriceAt(10);
  // Both points share one time, so the anchor line is vertical. The red of the style is a colour
  // that must not turn up anywhere.
  const auto fib = MakeDrawing(DrawingKind::FibRetracement, {{time, low}, {time, high}},
                               Style("#ff0000", 1.5, DrawingLineStyle::Dotted));
  const auto overlay = OverlayOf({fib});
  const QImage base = chart.Base();
  const QImage image = chart.Render(&overlay);
  const int x = static_cast<int>(chart.X(time));
  const int axis = static_cast<int>(chart.Layout().AxisLeft);

  // Nothing in the drawing's own colour.
  EXPECT_TRUE(InkOf(image, base, image.rect(), 0xFFFF0000, 40).isEmpty());
  // The 0.5 level in its green, dotted: 1.5 px on, 3 off.
  const double half =
      chart.Y(core::DrawingKinds::FibonacciLevels(fib->Kind, *fib->Points)[1].Price);
  // One dot in each 4.5 px period gives a share of about 1.5 / 4.5 = 0.33; the bounds leave room
  // for antialiased edges.
  const double dotted = InkShare(image, base, 0xFF2EA67A, x + 150, axis - 2, [&](int column) {
    return QRect(column, static_cast<int>(half) - 1, 1, 3);
  });
  EXPECT_GT(dotted, 0.2);
  EXPECT_LT(dotted, 0.45);
  // The anchor line in grey, dashed: 4 px on, 3 off, away from the level lines.
  const std::vector<core::FibonacciLevel> levels =
      core::DrawingKinds::FibonacciLevels(fib->Kind, *fib->Points);
  int inked = 0;
  int rows = 0;
  for (int y = static_cast<int>(chart.Y(high)) + 3; y < static_cast<int>(chart.Y(low)) - 3; ++y) {
    bool near_level = false;
    for (const core::FibonacciLevel& level : levels) {
      // Rows within 3 px of a level are skipped, because its stroke crosses the anchor line there
      // and would distort the count.
      near_level |= std::abs(chart.Y(level.Price) - y) < 3;
    }
    if (near_level) continue;
    ++rows;
    inked +=
        InkOf(image, base, QRect(x - 1, y, 3, 1), ChartPalette::MutedText, 12).isEmpty() ? 0 : 1;
  }
  // Ensures enough rows remain for a meaningful share, and that the divisions below are not by
  // zero. A 4 on, 3 off dash gives about 4 / 7 = 0.57.
  ASSERT_GT(rows, 40);
  EXPECT_GT(static_cast<double>(inked) / rows, 0.45);
  EXPECT_LT(static_cast<double>(inked) / rows, 0.72);
}

TEST(DrawingsRenderTest, ATrendLineTextEndsAtTheAxisWhenTheLineGoesBeyond) {
  DrawingsFixture chart;
  const double price = chart.PriceAt(20);
  // The second point is 400 five-minute steps after the first visible candle, far past the 60
  // seeded ones; the assertion below confirms that it falls beyond the axis.
  auto line = MakeDrawing(DrawingKind::TrendLine,
                          {{chart.TimeAt(3), price}, {chart.TimeAt(0) + 400 * 300.0, price}},
                          Style("#0000ff", 1));
  line->Text = "Nivel";
  ASSERT_GT(chart.X(line->Points->at(1).Time), chart.Layout().AxisLeft);
  const auto overlay = OverlayOf({line});
  const QImage base = chart.Base();
  const QImage image = chart.Render(&overlay);
  const double axis = chart.Layout().AxisLeft;
  // The strip covers 18 rows and ends 3 px above the line. Its width of 2000 is clipped to the
  // image by InkOf.
  const QRect ink =
      InkOf(image, base, QRect(0, static_cast<int>(chart.Y(price)) - 20, 2000, 18), kGreen);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.right(), axis - 10);
  EXPECT_LE(ink.right(), axis - 6);
  EXPECT_LE(ink.bottom(), chart.Y(price) - 4);
}

TEST(DrawingsRenderTest, ARectangleTextSitsAtItsRightEdgeWhicheverCornerCameFirst) {
  DrawingsFixture chart;
  // Corner a is the upper left and b the lower right, as PriceAt counts rows downwards. Swapping
  // them must not change a single pixel.
  const core::DrawingPoint a{chart.TimeAt(3), chart.PriceAt(10)};
  const core::DrawingPoint b{chart.TimeAt(12), chart.PriceAt(40)};
  auto forward = MakeDrawing(DrawingKind::Rectangle, {a, b}, Style("#0000ff", 1));
  auto backward = MakeDrawing(DrawingKind::Rectangle, {b, a}, Style("#0000ff", 1));
  forward->Text = backward->Text = "Zona";
  const auto first = OverlayOf({forward});
  const auto second = OverlayOf({backward});
  const QImage base = chart.Base();
  const QImage image = chart.Render(&first);
  EXPECT_EQ(image, chart.Render(&second));

  const double right = chart.X(b.Time);
  const double middle = (chart.Y(a.Price) + chart.Y(b.Price)) / 2;
  const QRect ink = InkOf(image, base, image.rect(), kGreen);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.right(), right - 10);
  EXPECT_LE(ink.right(), right - 6);
  EXPECT_LE(ink.bottom(), middle + 4.5);
  EXPECT_GE(ink.top(), middle - 8);
}

TEST(DrawingsRenderTest, NothingIsDrawnWithoutCandles) {
  DrawingsFixture chart;
  // Only this copy loses its candles; the fixture keeps its own, so TimeAt, the layout and the
  // projection still work.
  core::ChartSnapshot empty = *chart.Snapshot();
  empty.Candles = core::CandleList::Empty();
  const double price = chart.PriceAt(20);
  const auto line = MakeDrawing(DrawingKind::HorizontalLine, {{chart.TimeAt(3), price}});
  const auto measure = std::make_shared<const core::MeasureView>(core::MeasureView{
      {chart.TimeAt(1), price}, {chart.TimeAt(5), price + 2}, core::Measurement{8, 100}});
  // Fills the list, selection, preview and measurement at once, so none of them may draw on its
  // own.
  const auto overlay = OverlayOf({line}, line, line, measure);
  // Compared with the empty snapshot's own frame, since Base() would contain the candles.
  EXPECT_EQ(chart.Render(&overlay, &empty), chart.Render(nullptr, &empty));
}

}  // namespace
}  // namespace vc::render
