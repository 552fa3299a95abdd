/*
 * Paints a measurement between two points over a fixture chart and checks the picture pixel by
 * pixel. Each test takes its points from the fixture's columns and prices, turns them into a view
 * with Measure and draws it with RenderMeasure. The box tests compare that image with the bare
 * chart, because the fill of the box is translucent and its colour depends on what lies beneath.
 * Expected widths come from font metrics at run time, so they follow the font in use.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "core/marketdata/Money.h"
#include "render/ChartFonts.h"
#include "render/ChartPalette.h"
#include "render/drawings/DrawingsFixture.h"

namespace vc::render {
namespace {

using test::DrawingsFixture;
using test::OverlayOf;
using vc::test::Blend;
using vc::test::ColorDistance;

constexpr QRgb kBox = 0xEB1E222D;

std::shared_ptr<const core::MeasureView> Measure(const core::DrawingPoint& origin,
                                                 const core::DrawingPoint& current) {
  return std::make_shared<const core::MeasureView>(core::MeasureView{
      origin, current, core::Measurement::Between(origin, current, 0.25, 12.5, 300)});
}

QImage RenderMeasure(DrawingsFixture& chart, const std::shared_ptr<const core::MeasureView>& view) {
  const auto overlay = OverlayOf({}, nullptr, nullptr, view);
  return chart.Render(&overlay);
}

// The box's width: the wider of its two lines in the 11-pixel font, plus 8 on either side.
double BoxWidth(const core::Measurement& result) {
  const QFontMetricsF metrics(ChartFonts::Sized(ChartFonts::Typeface(false), 11));
  return std::max(metrics.horizontalAdvance(QString::fromStdString(result.LabelText())),
                  metrics.horizontalAdvance(QString::fromStdString(result.DetailText()))) +
         16;
}

// Left and right end of the box in one of its rows without text.
std::pair<int, int> BoxSpan(const QImage& image, const QImage& base, int row) {
  int left = -1;
  int right = -1;
  for (int x = 0; x < image.width(); ++x) {
    const QRgb under = base.pixel(x, row);
    // A box pixel must match the fill blended over the chart pixel beneath it and also differ from
    // that bare pixel; otherwise a spot where the blend changes almost nothing would count as box.
    // A row without a match yields {-1, -1}.
    if (ColorDistance(image.pixel(x, row), Blend(kBox, under)) > 2 ||
        ColorDistance(image.pixel(x, row), under) < 4) {
      continue;
    }
    if (left < 0) left = x;
    right = x;
  }
  return {left, right};
}

TEST(MeasureRenderTest, EndPointsInTheColourOfTheDirection) {
  DrawingsFixture chart;
  const core::DrawingPoint origin{chart.TimeAt(4), chart.PriceAt(40)};
  const core::DrawingPoint above{chart.TimeAt(10), chart.PriceAt(30)};
  const core::DrawingPoint below{chart.TimeAt(10), chart.PriceAt(50)};
  struct Case {
    core::DrawingPoint current;
    QRgb color;
  };
  // The third case ends where it starts: a change of zero is neither up nor down and takes the
  // muted colour.
  for (const Case& c :
       {Case{above, ChartPalette::MeasureUp}, Case{below, ChartPalette::MeasureDown},
        Case{origin, ChartPalette::MutedText}}) {
    const QImage image = RenderMeasure(chart, Measure(origin, c.current));
    const QPoint centre(static_cast<int>(chart.X(c.current.Time)),
                        static_cast<int>(chart.Y(c.current.Price)));
    EXPECT_LE(ColorDistance(image.pixel(centre), c.color), 2) << vc::test::Hex(c.color);
  }
}

TEST(MeasureRenderTest, TheBoxStaysLeftOfThePriceAxis) {
  DrawingsFixture chart;
  const double axis = chart.Layout().AxisLeft;
  const double last = chart.Snapshot()->Candles[chart.Layout().EndIndex - 1].OpenTime;
  const core::DrawingPoint origin{chart.TimeAt(4), chart.PriceAt(60)};
  // A time whose x lies 5 px left of the axis.
  const double bar = 300;
  // Steps on bar by bar while the next step still lies more than 5 px left of the axis, so the end
  // point comes as close to the axis as whole bars allow.
  double time = last;
  while (chart.X(time + bar) < axis - 5) time += bar;
  const auto view = Measure(origin, {time, chart.PriceAt(30)});
  // Guards the premise: a box starting 14 px right of the point would cross the axis. If it fitted
  // anyway, the checks below would not exercise the shift to the left.
  ASSERT_GT(chart.X(time) + 14 + BoxWidth(view->Result), axis);

  const QImage base = chart.Base();
  const QImage image = RenderMeasure(chart, view);
  const int top = static_cast<int>(chart.Y(chart.PriceAt(30)) - 18);
  const auto [left, right] = BoxSpan(image, base, top + 3);
  // BoxSpan returns the last pixel inside the box, so a box that ends at the axis has its right
  // end one pixel before it.
  EXPECT_EQ(right, static_cast<int>(axis) - 1);
  EXPECT_NEAR(left, axis - BoxWidth(view->Result), 1.0);
}

TEST(MeasureRenderTest, OnAChartNarrowerThanTheBoxItStartsAtTheLeftEdge) {
  DrawingsFixture chart(200, 300);
  ASSERT_LT(chart.Layout().AxisLeft, 150);
  const int first = 0;
  const auto view = Measure({chart.TimeAt(first), chart.PriceAt(15)},
                            {chart.TimeAt(first + 1), chart.PriceAt(10)});
  ASSERT_GT(BoxWidth(view->Result), chart.Layout().AxisLeft);
  const QImage base = chart.Base();
  const QImage image = RenderMeasure(chart, view);
  // The end point is near the top, where 18 px above it may fall outside the image; the probed row
  // is then counted from row 0.
  const int top = std::max(0, static_cast<int>(chart.Y(chart.PriceAt(10)) - 18));
  const auto [left, right] = BoxSpan(image, base, top + 3);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, static_cast<int>(chart.Layout().AxisLeft) - 1);
}

TEST(MeasureRenderTest, HiddenAmountsChangeTheLabel) {
  DrawingsFixture chart;
  const auto view =
      Measure({chart.TimeAt(4), chart.PriceAt(40)}, {chart.TimeAt(10), chart.PriceAt(30)});
  const QImage shown = RenderMeasure(chart, view);
  // Both images come from the same view, so the label has to be worded while drawing, not when the
  // measurement is made. The flag is static and must be reset, or later tests in this process
  // would draw hidden amounts.
  core::Money::SetHidden(true);
  const QImage hidden = RenderMeasure(chart, view);
  core::Money::SetHidden(false);
  EXPECT_NE(shown, hidden);
}

}  // namespace
}  // namespace vc::render
