/*
 * Draws zones, histograms, segments and markers onto a small chart and compares pixels with
 * positions worked out from candle and row numbers. The helpers wrap one kind of part in an
 * overlay, and the canvas builds a projection from its candles and layout at each draw, so a test
 * must change the layout first. Most tests run the overlay step alone, without the frame's clips,
 * and so see ink at or past the price axis. One goes through the whole frame to see the clip,
 * another through the indicator step to cover a chart without candles.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/indicators/Overlay.h"
#include "render/ChartFonts.h"
#include "render/DrawingStrokes.h"
#include "render/overlays/OverlayCanvas.h"

namespace vc::render {
namespace {

using test::InkIn;
using test::IsBackground;
using test::Near;
using test::OnBackground;
using test::OverlayCanvas;
using test::PixelsNear;
using test::RowOf;
using vc::test::CoveredPixels;

// The overlay's constructor takes segments, markers, zones and histograms in that order. Each of
// these helpers fills one list and leaves the others empty.
core::Overlay WithZones(std::vector<core::Zone> zones) {
  return core::Overlay({}, {}, std::move(zones), {});
}
core::Overlay WithHistogram(core::Histogram histogram) {
  return core::Overlay({}, {}, {}, {std::move(histogram)});
}
core::Overlay WithSegments(std::vector<core::Segment> segments) {
  return core::Overlay(std::move(segments), {}, {}, {});
}
core::Overlay WithMarker(core::Marker marker) { return core::Overlay({}, {marker}, {}, {}); }

// x of a candle's body centre: columns of 40 px from candle 2 on, bodies 8 px wide.
double BodyCentre(int32_t index) { return (index - 2) * 40 + 4; }

// Leftmost column of the rectangle holding a pixel within 40 of the colour; -1 when none.
int LeftmostNear(const QImage& image, const QRect& rect, QRgb color) {
  // Columns are the outer loop, so the first hit is the leftmost one whatever its row.
  for (int x = rect.left(); x <= rect.right(); ++x) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      if (vc::test::ColorDistance(image.pixel(x, y), color) < 40) return x;
    }
  }
  return -1;
}

TEST(ZoneRenderTest, AZoneWithoutEndReachesThePriceAxis) {
  OverlayCanvas canvas;
  // A zone is given as start, end, low price, high price, fill, border and label. Rows count
  // downwards, so the low price is the one with the larger row number, 8.
  const core::Zone open{OverlayCanvas::OpenOf(5),
                        std::nullopt,
                        canvas.PriceAt(8),
                        canvas.PriceAt(5),
                        "#ff3c5a8c",
                        "#ffe3b341",
                        ""};
  const QImage image = canvas.DrawOverlay(WithZones({open}));
  // Box from the body's left edge (120) to the axis (400), rows 5 to 8 (y 50 to 90).
  EXPECT_EQ(image.pixel(121, 70), 0xFF3C5A8Cu);
  EXPECT_EQ(image.pixel(399, 70), 0xFF3C5A8Cu);
  // The right border falls on the axis column itself. It shows here only because this step is
  // drawn without the frame's clip.
  EXPECT_EQ(image.pixel(400, 70), 0xFFE3B341u);
  EXPECT_EQ(image.pixel(120, 70), 0xFFE3B341u);
  EXPECT_EQ(image.pixel(250, 50), 0xFFE3B341u);
  EXPECT_EQ(image.pixel(250, 90), 0xFFE3B341u);
  EXPECT_TRUE(IsBackground(image.pixel(401, 70)));
  EXPECT_TRUE(IsBackground(image.pixel(119, 70)));
  EXPECT_TRUE(IsBackground(image.pixel(250, 91)));

  // Wholly after or before the visible time, nothing is drawn.
  core::Zone later = open;
  // This is candle position 36, at x = (36 - 2) * 40 = 1360, far right of the axis.
  later.StartTime = OverlayCanvas::OpenOf(11) + 25 * OverlayCanvas::Bar;
  core::Zone earlier = open;
  earlier.StartTime = OverlayCanvas::OpenOf(-5);
  // The end must be set as well: left open, the zone would reach from candle -5 across the chart
  // to the axis.
  earlier.EndTime = OverlayCanvas::OpenOf(-1);
  EXPECT_EQ(InkIn(canvas.DrawOverlay(WithZones({later, earlier})), QRect(0, 0, 478, 440)), 0);
}

// The same zone as in the test before, but painted by Render. The fill still reaches column 399,
// while the border at column 400 is cut off.
TEST(ZoneRenderTest, TheFrameClipsAnOpenZoneAtTheAxis) {
  OverlayCanvas canvas;
  const auto overlay = std::make_shared<const core::Overlay>(
      WithZones({{OverlayCanvas::OpenOf(5), std::nullopt, canvas.PriceAt(8), canvas.PriceAt(5),
                  "#ff3c5a8c", "#ffe3b341", ""}}));
  canvas.Snapshot.Overlays.push_back({"zones", overlay});
  const QImage image =
      canvas.Draw([&](QPainter& p) { canvas.Renderer.Render(p, canvas.Snapshot, canvas.Layout); });
  EXPECT_EQ(image.pixel(399, 70), 0xFF3C5A8Cu);
  EXPECT_NE(image.pixel(400, 70), 0xFFE3B341u);
}

TEST(ZoneRenderTest, LabelsNeedTenPixelsAndStayFourPixelsFromTheLeftEdge) {
  struct Case {
    double row_height;
    int32_t start;
    bool labelled;
    int label_left;  // leftmost label pixel, about
  };
  // A 9 px row is too low for a label, 10 px is just enough. Candle 5 starts at x = 120, so its
  // label starts at 124. Candle 0 starts at x = -80, off the chart, and its label is held at 4
  // instead.
  const Case cases[] = {{9, 5, false, -1}, {10, 5, true, 124}, {10, 0, true, 4}};
  for (const Case& c : cases) {
    OverlayCanvas canvas;
    canvas.Layout.RowHeight = c.row_height;
    // One row, bordered in half-transparent red, labelled in opaque red.
    const core::Zone zone{OverlayCanvas::OpenOf(c.start),
                          OverlayCanvas::OpenOf(9),
                          canvas.PriceAt(10),
                          canvas.PriceAt(10),
                          "#00000000",
                          "#80ff0000",
                          "HVN"};
    const QImage image = canvas.DrawOverlay(WithZones({zone}));
    // Three pixels more on either side of the row, so that a label sticking out of it is still
    // found. The fill is fully transparent and the border only half opaque, which leaves the text
    // as the one thing close to pure red.
    const QRect band(0, static_cast<int>(10 * c.row_height) - 3, 400,
                     static_cast<int>(c.row_height) + 6);
    const int left = LeftmostNear(image, band, 0xFFFF0000);
    EXPECT_EQ(left >= 0, c.labelled) << c.row_height << " px from candle " << c.start;
    if (c.labelled) {
      EXPECT_GE(left, c.label_left) << c.start;
      // Glyphs can begin a little right of the point where the text is placed, hence the 2 px of
      // slack.
      EXPECT_LE(left, c.label_left + 2) << c.start;
    }
  }
}

TEST(ZoneRenderTest, PartsReachingFarOffTheChartAreDrawnWhereTheyShow) {
  OverlayCanvas canvas;
  // A year is 105120 five-minute bars, which at 40 px each puts the start about 4.2 million pixels
  // left of the chart.
  const double year_ago = OverlayCanvas::OpenOf(0) - 365 * 86400.0;
  const core::Zone zone{
      year_ago, std::nullopt, canvas.PriceAt(8), canvas.PriceAt(5), "#ff3c5a8c", "#ffe3b341", ""};
  // A level from a year ago to candle 8, and one whose start time is no number.
  const core::Segment line{year_ago,
                           canvas.PriceAt(20),
                           OverlayCanvas::OpenOf(8),
                           canvas.PriceAt(20),
                           "#ff2ea67a",
                           2,
                           false,
                           ""};
  const core::Segment broken{std::nan(""),
                             canvas.PriceAt(25),
                             OverlayCanvas::OpenOf(8),
                             canvas.PriceAt(25),
                             "#ff2ea67a",
                             2,
                             false,
                             "NaN"};
  const QImage image = canvas.DrawOverlay(core::Overlay({line, broken}, {}, {zone}, {}));
  // Column 0 shows the fill and not the border, because the zone's left edge is far outside and
  // must not be pulled in to the chart's edge.
  EXPECT_EQ(image.pixel(0, 70), 0xFF3C5A8Cu);
  EXPECT_EQ(image.pixel(399, 70), 0xFF3C5A8Cu);
  EXPECT_EQ(image.pixel(0, 205), 0xFF2EA67Au);
  // The line ends at the body centre of candle 8, x = 244, so column 242 is still on it.
  EXPECT_EQ(image.pixel(static_cast<int>(BodyCentre(8)) - 2, 205), 0xFF2EA67Au);
  // Row 25 has its middle at y = 255. Neither the line with the NaN start nor its label may leave
  // ink around it.
  EXPECT_EQ(InkIn(image, QRect(0, 240, 400, 30)), 0);
}

TEST(HistogramRenderTest, BarsGrowFromTheStartUpTo220PixelsColouredByTheValueArea) {
  struct Case {
    int32_t end;
    double longest;  // pixels of the peak bar
  };
  // Ten columns span 404 px (60 % would be 242: capped); five span 204 (122.4).
  for (const Case c : {Case{12, 220}, Case{7, 122.4}}) {
    OverlayCanvas canvas;
    core::Histogram histogram;
    histogram.StartTime = OverlayCanvas::OpenOf(2);
    histogram.EndTime = OverlayCanvas::OpenOf(c.end);
    // Each bar is a tick and its volume, scaled to the peak of 100. With a longest bar of 220 px,
    // 50 gives 110 px and 10 gives 22 px.
    histogram.Bars = {{4019, 50}, {4020, 100}, {4021, 50}, {4022, 10}};
    // Both bounds belong to the value area: 4020 and 4021 get the inside colour, their neighbours
    // 4019 and 4022 the outside one.
    histogram.ValTicks = 4020;
    histogram.VahTicks = 4021;
    const QImage image = canvas.DrawOverlay(WithHistogram(histogram));
    const QRgb inside = OnBackground(ChartPalette::HistogramInsideValueArea);
    const QRgb outside = OnBackground(ChartPalette::HistogramOutsideValueArea);
    struct Row {
      int32_t ticks;
      QRgb color;
      double length;
    };
    for (const Row row : {Row{4019, outside, c.longest / 2}, Row{4020, inside, c.longest},
                          Row{4021, inside, c.longest / 2}, Row{4022, outside, c.longest / 10}}) {
      const double top = canvas.Layout.TicksToTop(row.ticks);
      // A bar fills 9 px of its 10 px row. CoveredPixels turns fractional edges such as 122.4 into
      // whole pixels, so the checks just past the right and bottom edges hold for both spans.
      const QRect bar = CoveredPixels(0, top, row.length, top + 9);
      EXPECT_TRUE(Near(image.pixel(bar.topLeft()), row.color)) << row.ticks;
      EXPECT_TRUE(Near(image.pixel(bar.bottomRight()), row.color)) << row.ticks;
      EXPECT_TRUE(IsBackground(image.pixel(bar.right() + 1, bar.top()))) << row.ticks;
      EXPECT_TRUE(IsBackground(image.pixel(bar.left(), bar.bottom() + 1))) << row.ticks;  // gap
    }
  }
}

// The dashed segment comes first on purpose for the check: a dash pattern or 3 px width left in
// the painter would show in the solid line that follows.
TEST(SegmentRenderTest, ADashedSegmentLeavesThePainterSolidAndOnePixelWide) {
  OverlayCanvas canvas;
  const core::Segment dashed{OverlayCanvas::OpenOf(2),
                             canvas.PriceAt(5),
                             OverlayCanvas::OpenOf(8),
                             canvas.PriceAt(5),
                             "#ffe3b341",
                             3,
                             true,
                             ""};
  const core::Segment solid{OverlayCanvas::OpenOf(2),
                            canvas.PriceAt(15),
                            OverlayCanvas::OpenOf(8),
                            canvas.PriceAt(15),
                            "#ffe3b341",
                            1,
                            false,
                            "POC"};
  // DrawOverlay of the canvas gives no access to the painter, so the projection is built here and
  // the renderer called directly.
  const core::OverlayProjection projection = canvas.Projection();
  QPen pen_after;
  const QImage image = canvas.Draw([&](QPainter& p) {
    canvas.Renderer.DrawOverlay(p, WithSegments({dashed, solid}), projection, canvas.Layout);
    // The pen has to be copied inside the step, since the painter is ended before Draw returns.
    pen_after = p.pen();
  });
  EXPECT_EQ(pen_after.style(), Qt::SolidLine);
  EXPECT_LE(pen_after.widthF(), 1);

  // The dashed line has gaps, 3 px tall; the next one is unbroken and 1 px tall.
  const int x1 = static_cast<int>(BodyCentre(2)) + 1;
  const int x2 = static_cast<int>(BodyCentre(8)) - 1;
  const int dashed_y = RowOf(55);
  int gaps = 0;
  // The scan covers columns 5 to 243, 239 in all, kept 1 px inside both ends of the line.
  for (int x = x1; x <= x2; ++x) gaps += IsBackground(image.pixel(x, dashed_y)) ? 1 : 0;
  EXPECT_GT(gaps, 50);
  EXPECT_LT(gaps, 150);
  EXPECT_GT(InkIn(image, QRect(x1, dashed_y - 1, x2 - x1, 3)), 3 * 100);
  const int solid_y = RowOf(155);
  EXPECT_EQ(InkIn(image, QRect(x1, solid_y, x2 - x1 + 1, 1)), x2 - x1 + 1);
  EXPECT_EQ(InkIn(image, QRect(x1, solid_y + 1, 100, 1)), 0);
  // Its label ends 2 px left of the line's end, above it.
  EXPECT_GT(InkIn(image, QRect(static_cast<int>(BodyCentre(8)) - 30, solid_y - 12, 28, 10)), 5);
  // The line ends at x = 244. Ink is wanted in columns 214 to 241 and none from 243 on.
  EXPECT_EQ(InkIn(image, QRect(static_cast<int>(BodyCentre(8)) - 1, solid_y - 12, 20, 10)), 0);
}

// Candle 14 lies past the last one, with its body centre at x = 484. A label placed at the line's
// end would be right of the axis at 400, so it has to end before 395. The probed rows lie above
// the line, which is not counted itself.
TEST(SegmentRenderTest, ALabelOfALineUnderTheAxisStaysLeftOfIt) {
  OverlayCanvas canvas;
  const core::Segment line{OverlayCanvas::OpenOf(2),
                           canvas.PriceAt(15),
                           OverlayCanvas::OpenOf(14),
                           canvas.PriceAt(15),
                           "#ffe3b341",
                           1,
                           false,
                           "VWAP"};
  const QImage image = canvas.DrawOverlay(WithSegments({line}));
  const int y = RowOf(155);
  EXPECT_GT(InkIn(image, QRect(360, y - 12, 34, 10)), 5);
  EXPECT_EQ(InkIn(image, QRect(395, y - 12, 83, 10)), 0);
}

TEST(MarkerRenderTest, MarksWithAMinimumPitchHideWhileColumnsAreNarrower) {
  for (const double pitch : {11.9, 12.0, 40.0}) {
    OverlayCanvas canvas;
    canvas.Layout.ColumnPitch = pitch;
    canvas.Layout.ColumnWidth = pitch;
    const core::Marker dot{
        OverlayCanvas::OpenOf(5), canvas.PriceAt(10), "dot", "#ffe3b341", "", 1, 3, 0, 12};
    const QImage image = canvas.DrawOverlay(WithMarker(dot));
    EXPECT_EQ(InkIn(image, image.rect()) > 0, pitch >= 12) << pitch;
  }
}

// Direction 0 counts as up, the same as 1. The point of the mark is the arrow's tip, so an upward
// arrow has its body below y = 105 and a downward one above.
TEST(MarkerRenderTest, ArrowsPointUpUnlessTheirDirectionIsNegative) {
  for (const int32_t direction : {1, 0, -1}) {
    OverlayCanvas canvas;
    const core::Marker arrow{
        OverlayCanvas::OpenOf(5), canvas.PriceAt(10), "arrow", "#ff2ea67a", "", direction, 6, 0, 0};
    const QImage image = canvas.DrawOverlay(WithMarker(arrow));
    const int x = static_cast<int>(BodyCentre(5));
    const int y = 105;  // the middle of row 10: the tip
    const bool down = direction < 0;
    // The body lies on the far side of the tip, widest 9.6 px away.
    EXPECT_EQ(image.pixel(x, down ? y - 8 : y + 8), 0xFF2EA67Au) << direction;
    // Near the widest part the body also covers 4 px to the side, which a bare stroke through the
    // tip would not.
    EXPECT_EQ(image.pixel(x + 4, down ? y - 9 : y + 9), 0xFF2EA67Au) << direction;
    EXPECT_TRUE(IsBackground(image.pixel(x, down ? y + 3 : y - 3))) << direction;
  }
}

TEST(MarkerRenderTest, ABubbleOutlineIsItsColourWithAlphaRaisedTo255AtMost) {
  struct Case {
    const char* color;
    QRgb outline;
  };
  // An alpha of 200 ends at the cap of 255; an alpha of 60 becomes 150, so the raise is seen
  // without the cap too.
  for (const Case c : {Case{"#c8ff0000", 0xFFFF0000}, Case{"#3cff0000", 0x96FF0000}}) {
    OverlayCanvas canvas;
    const core::Marker bubble{
        OverlayCanvas::OpenOf(5), canvas.PriceAt(10), "bubble", c.color, "", 1, 20, 0, 0};
    const QImage image = canvas.DrawOverlay(WithMarker(bubble));
    const int x = static_cast<int>(BodyCentre(5));
    const int y = 105;
    // Walks right from the chart's edge to the first ink and stops at the centre at the latest. A
    // size of 20 is the diameter, so the outline is expected 10 px left of x = 124, at 114.
    int left = 0;
    while (left < x && IsBackground(image.pixel(left, y))) ++left;
    EXPECT_NEAR(left, x - 10, 1) << c.color;
    // The outline is drawn over the fill only where they meet; outside it is on the background.
    EXPECT_TRUE(Near(image.pixel(left, y), OnBackground(c.outline)) ||
                Near(image.pixel(left, y),
                     vc::test::Blend(c.outline, OnBackground(QColor(c.color).rgba()))))
        << c.color << " " << vc::test::Hex(image.pixel(left, y));
    // The centre holds only the fill, which keeps the marker's own alpha.
    EXPECT_TRUE(Near(image.pixel(x, y), OnBackground(canvas.Renderer.ColorOf(c.color).rgba())))
        << c.color;
  }
}

TEST(MarkerRenderTest, EachKindDrawsItsShapeAtItsPlace) {
  struct Case {
    const char* kind;
    int32_t direction;
    QRect ink;  // relative to the mark's point
    QRect empty;
  };
  // Each ink rectangle must hold some ink and its empty counterpart none, which fixes the side of
  // the point a shape lies on. For text, badge and check the direction swaps the sides: a badge
  // with 1 is above the point, with -1 below it. A label lies left of its point.
  const Case cases[] = {
      {"dot", 1, QRect(-1, -1, 3, 3), QRect(-12, -12, 6, 6)},
      {"tag", 1, QRect(-10, -5, 20, 8), QRect(-10, -20, 20, 10)},
      {"text", 1, QRect(-10, -12, 20, 8), QRect(-10, 2, 20, 12)},
      {"text", -1, QRect(-10, 5, 20, 8), QRect(-10, -14, 20, 12)},
      {"badge", 1, QRect(-8, -14, 16, 14), QRect(-8, 2, 16, 14)},
      {"badge", -1, QRect(-8, 0, 16, 14), QRect(-8, -16, 16, 14)},
      {"check", 1, QRect(-8, -17, 16, 14), QRect(-8, 4, 16, 10)},
      {"check", -1, QRect(-8, 3, 16, 14), QRect(-8, -16, 16, 12)},
      {"label", 1, QRect(-30, -5, 26, 8), QRect(-3, -8, 20, 16)},
      {"circle", 1, QRect(-9, -9, 19, 19), QRect(11, -12, 6, 24)},
      {"outcome", 1, QRect(-9, -9, 19, 19), QRect(11, -12, 6, 24)},
  };
  for (const Case& c : cases) {
    OverlayCanvas canvas;
    const core::Marker marker{OverlayCanvas::OpenOf(5),
                              canvas.PriceAt(20),
                              c.kind,
                              "#ff58a6ff",
                              "W",
                              c.direction,
                              5,
                              0,
                              0};
    const QImage image = canvas.DrawOverlay(WithMarker(marker));
    // The mark's point is the body centre of candle 5, x = 124, and the middle of row 20, y = 205.
    const QPoint at(static_cast<int>(BodyCentre(5)), 205);
    EXPECT_GT(InkIn(image, c.ink.translated(at)), 0) << c.kind << " " << c.direction;
    EXPECT_EQ(InkIn(image, c.empty.translated(at)), 0) << c.kind << " " << c.direction;
  }
}

TEST(MarkerRenderTest, UnknownKindsAndChartsWithoutCandlesDrawNothing) {
  OverlayCanvas canvas;
  // Kinds are matched with their case, so "Dot" is as unknown as "star", although "dot" is drawn.
  for (const char* kind : {"Dot", "", "star"}) {
    const core::Marker marker{
        OverlayCanvas::OpenOf(5), canvas.PriceAt(10), kind, "#ffe3b341", "W", 1, 5, 0, 0};
    EXPECT_EQ(InkIn(canvas.DrawOverlay(WithMarker(marker)), QRect(0, 0, 478, 440)), 0) << kind;
  }
  // With overlays but no candle there is nothing to place them by.
  const auto overlay = std::make_shared<const core::Overlay>(core::Overlay(
      {}, {{OverlayCanvas::OpenOf(5), canvas.PriceAt(10), "dot", "#ffe3b341", "", 1, 5, 0, 0}}, {},
      {}));
  canvas.Snapshot.Overlays.push_back({"dots", overlay});
  // The candles are replaced after the overlay is added, so the snapshot still has something to
  // draw. The indicator step is called rather than the canvas's DrawOverlay, which would build a
  // projection itself.
  canvas.Snapshot.Candles = core::CandleList::Empty();
  const QImage image = canvas.Draw([&](QPainter& p) {
    canvas.Renderer.DrawIndicatorOverlays(p, canvas.Snapshot, canvas.Layout);
  });
  EXPECT_EQ(InkIn(image, image.rect()), 0);
}

TEST(MarkerRenderTest, ATextWithACharacterTheTypefaceLacksUsesTheFallbackFont) {
  OverlayCanvas canvas;
  // The marker takes its text as a std::string; toStdString returns it as UTF-8.
  const QString text = QString::fromUtf8("\u4e2d");
  const core::Marker tag{OverlayCanvas::OpenOf(5),
                         canvas.PriceAt(10),
                         "tag",
                         "#ffe3b341",
                         text.toStdString(),
                         1,
                         5,
                         0,
                         0};
  const QImage image = canvas.DrawOverlay(WithMarker(tag));
  // The expected image draws the character directly in the fallback font, centred on the candle's
  // body with its baseline 4 px below the row's middle, 105 + 4 = 109. Font, place and colour
  // being the same, the two images must match exactly.
  const QImage expected = canvas.Draw([&](QPainter& p) {
    DrawingStrokes::Text(p, canvas.Renderer.FallbackFont(text, 11), BodyCentre(5), 109, text,
                         QColor::fromRgba(0xFFE3B341), TextAlign::Center);
  });
  EXPECT_EQ(image, expected);
}

}  // namespace
}  // namespace vc::render
