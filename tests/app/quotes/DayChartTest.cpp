/*
 * Checks the day chart from its arithmetic up to its window. DayChartScale turns points and an
 * optional previous close into pixel positions, grid prices and time marks, or gives nothing when
 * no scale is possible; DayLineChart and Sparkline are painted into images whose pixels are
 * counted. The drawing tests rebuild the scale from the same points and size as the chart, so they
 * know where to look. The window tests send publications through a harness and read the labels and
 * the chart back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>
#include <limits>
#include <optional>
#include <vector>

#include "QuotesHarness.h"
#include "VelmorinCharts.App/quotes/DayChartScale.h"
#include "VelmorinCharts.App/quotes/DayChartWindow.h"
#include "VelmorinCharts.App/quotes/DayLineChart.h"
#include "VelmorinCharts.App/quotes/Sparkline.h"
#include "core/marketdata/Instrument.h"
#include "support/PixelProbe.h"

namespace vc::app {
namespace {

using core::DayPoint;

// Opaque, alpha included: Painted compares whole pixels, so an image not filled with exactly this
// value would count as drawn all over.
constexpr QRgb kBackground = 0xff000000;
// 18:07 UTC on 11 June 2024.
constexpr int64_t kStart = 1718129220;
// The margins take 78 px of the width and 36 px of the height. The plot begins at x = 0 and y =
// 10, which the pixel positions in the tests rely on.
constexpr double kWidth = 678;   // a plot of 600
constexpr double kHeight = 336;  // a plot of 300
constexpr double kLargest = std::numeric_limits<double>::max();

// Paints straight into an image, with no widget shown and UTC as the zone, so the result does not
// depend on the machine. The fill is needed because a new QImage holds undefined pixels.
QImage Render(const DayLineChart& chart) {
  QImage image(static_cast<int>(kWidth), static_cast<int>(kHeight), QImage::Format_ARGB32);
  image.fill(kBackground);
  QPainter painter(&image);
  chart.Paint(painter, QSizeF(kWidth, kHeight), QTimeZone::utc());
  return image;
}

// Pixels of the rectangle within `distance` of the colour.
int Near(const QImage& image, const QRect& area, const QColor& colour, int distance = 40) {
  // The tolerance lets antialiased edges count; tests that must tell similar colours apart pass a
  // smaller one.
  return vc::test::CountPixels(image, area, [&](QRgb pixel) {
    return vc::test::ColorDistance(pixel, colour.rgb()) <= distance;
  });
}

int Painted(const QImage& image, const QRect& area) {
  return vc::test::CountPixels(image, area, [](QRgb pixel) { return pixel != kBackground; });
}

// Price i falls i hours after kStart, so three prices span 7200 seconds and lie at x = 0, 300 and
// 600 on the plot.
std::vector<DayPoint> Hourly(std::vector<double> prices) {
  std::vector<DayPoint> points;
  for (size_t i = 0; i < prices.size(); ++i) {
    points.push_back({kStart + static_cast<int64_t>(i) * 3600, prices[i]});
  }
  return points;
}

TEST(DayChartScaleTest, NiceStepPicksOneTwoTwoAndAHalfFiveOrTen) {
  const struct {
    double Raw;
    double Step;
  } cases[] = {{0.37, 0.5}, {1.5, 2}, {2.3, 2.5}, {7, 10}, {0, 1}, {-3, 1}, {1, 1}, {40, 50}};
  // The step is rounded up within its power of ten: 0.37 is 3.7 tenths and becomes 5 tenths, and 7
  // becomes 10. Zero and negative values give 1.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(DayChartScale::NiceStep(c.Raw), c.Step) << c.Raw;
  // NaN compares false with everything, so a plain test for values of zero or less would not catch
  // it.
  EXPECT_EQ(DayChartScale::NiceStep(std::nan("")), 1);
}

TEST(DayChartScaleTest, ADayOfTwentyThreeHoursOnSixHundredPixelsIsMarkedEveryFourHours) {
  // An hour takes 600 / 23, about 26 px. Three hours are too narrow at 78 px, and four give about
  // 104 px.
  EXPECT_EQ(DayChartScale::HourStep(23 * 3600, 600), 4) << "3 hours give about 78 px";
  const auto scale =
      DayChartScale::For(kWidth, kHeight, {{kStart, 100}, {kStart + 23 * 3600, 101}}, std::nullopt);
  ASSERT_TRUE(scale);
  const std::vector<int64_t> marks = scale->TimeMarks(QTimeZone::utc());
  const int64_t first_whole_hour = 1718132400;  // 19:00 UTC
  // The marks fall at 19:00, 23:00, 03:00, 07:00, 11:00 and 15:00. The next would be 19:00 again,
  // after the last point at 17:07.
  ASSERT_EQ(marks.size(), 6u);
  EXPECT_EQ(marks.front(), first_whole_hour);
  EXPECT_EQ(marks[1] - marks[0], 4 * 3600);
  EXPECT_LT(marks.back(), kStart + 23 * 3600);
}

TEST(DayChartScaleTest, AbsurdRangesGiveAtMostTwoHundredGridLinesAndTimeMarks) {
  // A plot 60 000 px tall: one line every 60 px would be a thousand.
  const auto tall = DayChartScale::For(kWidth, 60'036, Hourly({100, 101}), std::nullopt);
  ASSERT_TRUE(tall);
  const std::vector<double> prices = tall->GridPrices();
  // At least two lines are needed, as the step is read from the first pair.
  ASSERT_GE(prices.size(), 2u);
  EXPECT_LE(prices.size(), DayChartScale::MaxGridLines);
  const double step = prices[1] - prices[0];
  // The first and last lines lie within one step of the ends of the range, so the limit is kept by
  // a wider step and not by cutting the grid short. The factor 1.0001 allows for rounding.
  EXPECT_LT(prices.front() - tall->Low(), step);
  EXPECT_LT(tall->High() - prices.back(), step * 1.0001);

  const struct {
    const char* Name;
    int64_t Last;
  } spans[] = {{"a thousand days", kStart + 1000 * 86'400},
               {"a bar in 31 million years", kStart + 1'000'000'000'000'000}};
  for (const auto& span : spans) {
    SCOPED_TRACE(span.Name);
    const auto scale =
        DayChartScale::For(kWidth, kHeight, {{kStart, 100}, {span.Last, 101}}, std::nullopt);
    ASSERT_TRUE(scale);
    const std::vector<int64_t> marks = scale->TimeMarks(QTimeZone::utc());
    ASSERT_GE(marks.size(), 2u);
    EXPECT_LE(marks.size(), DayChartScale::MaxTimeMarks);
    EXPECT_EQ(marks.front(), 1718132400) << "19:00 UTC";
    EXPECT_LT(marks.back(), span.Last);
    // One more step would pass the last point: the marks are spaced further apart, not cut off at
    // the limit.
    EXPECT_GE(marks.back() + (marks[1] - marks[0]), span.Last) << "the marks reach the last point";
  }
}

TEST(DayChartScaleTest, ThePreviousCloseAndEqualPricesStayInsideThePlot) {
  const auto flat = DayChartScale::For(kWidth, kHeight, Hourly({100, 100, 100}), std::nullopt);
  ASSERT_TRUE(flat);
  // Equal prices have a range of zero, which cannot be spread over pixels. It is widened to 99.95
  // and 100.05, which puts 100 at the centre.
  EXPECT_DOUBLE_EQ(flat->Low(), 100 - 0.05);
  EXPECT_DOUBLE_EQ(flat->High(), 100 + 0.05);
  EXPECT_DOUBLE_EQ(flat->Y(100), flat->Plot().center().y());

  // The close of 110 lies outside the prices of 100 to 102, so it has to widen the range or its
  // line would leave the plot.
  const auto with_close = DayChartScale::For(kWidth, kHeight, Hourly({100, 101, 102}), 110.0);
  ASSERT_TRUE(with_close);
  EXPECT_GT(with_close->Y(110), with_close->Plot().top());
  EXPECT_LT(with_close->Y(102), with_close->Plot().bottom());

  const auto same_time =
      DayChartScale::For(kWidth, kHeight, {{kStart, 100}, {kStart, 101}}, std::nullopt);
  ASSERT_TRUE(same_time);
  // With no time span to divide by, both points go to the middle, 600 / 2. They are then equally
  // near to any pointer position, and the first one wins.
  EXPECT_DOUBLE_EQ(same_time->X(kStart), 300);
  EXPECT_EQ(same_time->NearestPoint({{kStart, 100}, {kStart, 101}}, 10), 0u) << "the earlier";

  EXPECT_FALSE(DayChartScale::For(kWidth, kHeight, Hourly({100}), std::nullopt));
  // A width of 90 less the margins of 78 leaves a plot of 12 px, too narrow for a scale.
  EXPECT_FALSE(DayChartScale::For(90, kHeight, Hourly({100, 101}), std::nullopt));
  // The padded range of prices near the largest double overflows.
  EXPECT_FALSE(DayChartScale::For(kWidth, kHeight, Hourly({kLargest, 100}), std::nullopt));
}

TEST(DayLineChartTest, OnePointNoneOrAnOverflowingRangeOnlySayThereIsNoData) {
  // Three ways to have no scale: no points, a single point, and prices whose padded range
  // overflows. The chart must take each one without drawing a line.
  for (const std::vector<DayPoint>& points :
       {std::vector<DayPoint>{}, Hourly({100}), Hourly({kLargest, kLargest})}) {
    DayLineChart chart(2);
    chart.Show(points, 99.0, true);
    const QImage image = Render(chart);
    EXPECT_EQ(Near(image, image.rect(), DayLineChart::Rising, 10), 0);
    // The text sits at (plot width / 2 - 70, plot height / 2), and nothing else is drawn.
    const QRect text_area(300 - 70, 150, 220, 30);
    EXPECT_GT(Painted(image, text_area), 20);
    // The text area lies inside the image, so equal counts mean that not one pixel outside it was
    // touched.
    EXPECT_EQ(Painted(image, image.rect()), Painted(image, text_area));
  }
}

TEST(DayLineChartTest, EqualPricesDrawAFlatLineInTheMiddle) {
  DayLineChart chart(2);
  chart.Show(Hourly({100, 100, 100, 100}), std::nullopt, true);
  const QImage image = Render(chart);
  // The top margin plus half the height of the plot: the row at y = 160.
  const int middle = 10 + 150;
  // Along the middle row between the ends of the line, away from the grid labels and last dot.
  EXPECT_GT(Near(image, QRect(20, middle - 1, 500, 3), DayLineChart::Rising), 480);
  EXPECT_EQ(Near(image, QRect(20, 20, 500, 100), DayLineChart::Rising), 0);
}

TEST(DayLineChartTest, TwoPointsAtOneTimeSitAtTheMiddleOfThePlot) {
  DayLineChart chart(2);
  chart.Show({{kStart, 100}, {kStart, 101}}, std::nullopt, true);
  const QImage image = Render(chart);
  const auto scale = DayChartScale::For(kWidth, kHeight, chart.Points(), std::nullopt);
  const int y = static_cast<int>(scale->Y(101));
  // The white dot of the last point.
  EXPECT_GT(Near(image, QRect(296, y - 4, 9, 9), Qt::white, 10), 20);
  // A chart that placed the points at the left edge instead would leave line pixels here.
  EXPECT_EQ(Near(image, QRect(0, 0, 280, static_cast<int>(kHeight)), DayLineChart::Rising), 0);
}

TEST(DayLineChartTest, APreviousCloseAboveEveryPriceIsDrawnInsideThePlot) {
  DayLineChart chart(2);
  chart.Show(Hourly({100, 101, 102}), 109.3, true);
  const QImage image = Render(chart);
  // The close has to be given here too: without it the range would end near 102 and y would point
  // at the wrong row.
  const auto scale = DayChartScale::For(kWidth, kHeight, chart.Points(), 109.3);
  const int y = static_cast<int>(std::lround(scale->Y(109.3)));
  ASSERT_GT(y, 10);
  // The dashed reference line in the text grey at 60 %, part of the way across.
  QColor reference = DayLineChart::TextColour;
  reference.setAlphaF(0.6f);
  // The line is translucent, so the colour to look for is its blend with the background, not the
  // colour as declared.
  const QColor drawn = QColor::fromRgb(vc::test::Blend(reference.rgba(), kBackground));
  // The strip is 400 px wide and the line is dashed, so only part of it can match.
  EXPECT_GT(Near(image, QRect(150, y - 1, 400, 3), drawn, 12), 100);
}

TEST(DayLineChartTest, TheLineTakesTheRisingOrFallingColour) {
  DayLineChart chart(2);
  // The last price is above the first, yet the line must be drawn as falling: the colour follows
  // the flag passed to Show, not the prices.
  chart.Show(Hourly({100, 102, 101}), std::nullopt, false);
  QImage image = Render(chart);
  EXPECT_GT(Near(image, image.rect(), DayLineChart::Falling, 10), 300);
  EXPECT_EQ(Near(image, image.rect(), DayLineChart::Rising, 10), 0);
  chart.Show(Hourly({100, 102, 101}), std::nullopt, true);
  image = Render(chart);
  EXPECT_GT(Near(image, image.rect(), DayLineChart::Rising, 10), 300);
}

TEST(DayLineChartTest, TheCrosshairFollowsThePointerToTheNearestPointUntilItLeaves) {
  DayLineChart chart(2);
  chart.Show(Hourly({100, 102, 101}), std::nullopt, true);
  // The middle point is drawn at x = 300.
  QMouseEvent move(QEvent::MouseMove, QPointF(280, 100), QPointF(280, 100), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  // The event is delivered directly, so the chart need not be visible. At x = 280 the nearest of
  // the points at 0, 300 and 600 is the middle one.
  QApplication::sendEvent(&chart, &move);
  QColor dashes = DayLineChart::CrosshairColour;
  dashes.setAlphaF(0.55f);
  // Over the grid line of that price.
  const QColor drawn =
      QColor::fromRgb(vc::test::Blend(dashes.rgba(), DayLineChart::GridColour.rgb()));
  // Its horizontal line at the middle point's price, left of the point where nothing else is.
  const auto scale = DayChartScale::For(kWidth, kHeight, chart.Points(), std::nullopt);
  const int y = static_cast<int>(std::lround(scale->Y(102)));
  // Ends at x = 289, short of the point at 300, so the price line and its dot do not add pixels to
  // the count.
  const QRect horizontal(150, y - 1, 140, 3);
  EXPECT_GT(Near(Render(chart), horizontal, drawn, 12), 30);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&chart, &leave);
  EXPECT_EQ(Near(Render(chart), horizontal, drawn, 12), 0);
}

TEST(DayLineChartTest, DecimalsAreKeptWithinZeroToSixAndWrittenTheSpanishWay) {
  EXPECT_EQ(DayLineChart(8).Decimals(), 6);
  EXPECT_EQ(DayLineChart(-1).Decimals(), 0);
  EXPECT_EQ(DayLineChart(8).Format(1234.5), "1.234,500000");
  // Half is rounded away from zero: 1234.5 becomes 1.235, where rounding to even would give 1.234.
  EXPECT_EQ(DayLineChart(-1).Format(1234.5), "1.235");
  EXPECT_EQ(DayLineChart(2).Format(-0.25), "-0,25");
}

TEST(SparklineTest, AFlatLineWithoutCloseIsDrawnAtMidHeight) {
  QImage image(Sparkline::Width, Sparkline::Height, QImage::Format_ARGB32);
  image.fill(kBackground);
  {
    QPainter painter(&image);
    Sparkline::Paint(painter, {5, 5, 5}, Qt::green, std::nullopt);
  }
  // Equal prices leave no range to scale by, so the line runs along the middle rows; the two
  // checks below make sure that nothing is drawn near the top or the bottom.
  EXPECT_GT(Near(image, QRect(2, 10, 68, 2), Qt::green, 80), 60);
  EXPECT_EQ(Painted(image, QRect(0, 0, 72, 8)), 0);
  EXPECT_EQ(Painted(image, QRect(0, 14, 72, 8)), 0);

  QImage single(Sparkline::Width, Sparkline::Height, QImage::Format_ARGB32);
  single.fill(kBackground);
  {
    QPainter painter(&single);
    // One price makes no line, and the previous close is not drawn on its own either.
    Sparkline::Paint(painter, {5}, Qt::green, 4.0);
  }
  EXPECT_EQ(Painted(single, single.rect()), 0);
}

TEST(SparklineTest, ThePreviousCloseSpansTheRangeAndIsDashed) {
  QImage image(Sparkline::Width, Sparkline::Height, QImage::Format_ARGB32);
  image.fill(kBackground);
  {
    QPainter painter(&image);
    // The close of 8 stretches the range to 8 to 12, so the price line starts at half height and
    // stays clear of the bottom rows counted below.
    Sparkline::Paint(painter, {10, 12}, Qt::green, 8.0);
  }
  // The close is the low: its line lies along the bottom (y = 20), with gaps.
  const int reference = Painted(image, QRect(2, 19, 68, 2));
  EXPECT_GT(reference, 10);
  // A solid line could fill 68 × 2 = 136 pixels of the strip, so a lower count shows the gaps.
  EXPECT_LT(reference, 130);
}

class DayChartWindowTest : public testing::Test {
 protected:
  // The windows are found by symbol through static calls and have no parent, so one left open
  // would turn up in the next test. This body runs before harness_ is destroyed, so the windows go
  // before the service they were given.
  ~DayChartWindowTest() override {
    for (const char* symbol : {"ES", "GC"}) {
      if (DayChartWindow* window = DayChartWindow::OpenFor(symbol)) delete window;
    }
  }

  // Carries data for ES alone, whatever windows are open, so a GC window must stay as it was.
  void Publish(std::optional<core::Quote> quote) {
    core::QuotesPublication publication;
    publication.Quotes = {{"ES", quote}};
    publication.DayPoints = {{"ES", Hourly({4950, 4990})}};
    harness_.Publish(publication);
    // Handling one event may post another, so a single pass might not bring the publication all
    // the way to the labels.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  test::QuotesHarness harness_;
};

TEST_F(DayChartWindowTest, OneWindowPerSymbolThatLeavesWhenClosed) {
  DayChartWindow* es =
      DayChartWindow::ShowFor(harness_.Service(), core::Instruments::Get("ES"), nullptr);
  EXPECT_EQ(es->windowTitle().toStdString(), "ES · evolución del día");
  EXPECT_EQ(es->Chart()->Decimals(), 2);
  // Asking again for a symbol already open gives back the same window, not a second one.
  EXPECT_EQ(DayChartWindow::ShowFor(harness_.Service(), core::Instruments::Get("ES"), nullptr), es);
  DayChartWindow* gc =
      DayChartWindow::ShowFor(harness_.Service(), core::Instruments::Get("GC"), nullptr);
  EXPECT_NE(gc, es);
  EXPECT_EQ(DayChartWindow::OpenFor("GC"), gc);

  es->close();
  // The window is off the list as soon as close() returns, before any event is processed, so a new
  // request cannot be handed a window on its way out.
  EXPECT_EQ(DayChartWindow::OpenFor("ES"), nullptr);
  EXPECT_EQ(DayChartWindow::OpenFor("GC"), gc);
  QApplication::processEvents();
  // Closed and deleted: a later publication reaches only the open one.
  Publish(core::Quote{5000, 4950});
  EXPECT_EQ(gc->PriceLabel()->text().toStdString(), "—");
}

TEST_F(DayChartWindowTest, TheHeaderAndTheLineFollowEachPublication) {
  DayChartWindow* es =
      DayChartWindow::ShowFor(harness_.Service(), core::Instruments::Get("ES"), nullptr);
  auto change_colour = [es] {
    // A colour set by a style sheet reaches the palette only when the widget is polished, so it is
    // forced here before the palette is read.
    es->ChangeLabel()->ensurePolished();
    return es->ChangeLabel()->palette().color(es->ChangeLabel()->foregroundRole());
  };
  EXPECT_EQ(es->PriceLabel()->text().toStdString(), "—");
  EXPECT_EQ(es->ChangeLabel()->text().toStdString(), "—");
  EXPECT_TRUE(es->Chart()->IsRising()) << "no change known";
  EXPECT_EQ(change_colour(), DayLineChart::Rising);

  Publish(core::Quote{4900, 4950});
  EXPECT_EQ(es->PriceLabel()->text().toStdString(), "$4900.00");
  // The change is measured against the previous close: (4900 - 4950) / 4950 is -1.0101 %, shown
  // with two decimals.
  EXPECT_EQ(es->ChangeLabel()->text().toStdString(), "-1.01 %");
  // The day's points rise from 4950 to 4990, but the direction comes from the quote against the
  // previous close, which is down.
  EXPECT_FALSE(es->Chart()->IsRising());
  EXPECT_EQ(change_colour(), DayLineChart::Falling);
  EXPECT_EQ(es->Chart()->Points(), Hourly({4950, 4990}));
  EXPECT_EQ(es->Chart()->PreviousClose(), 4950);

  // A price equal to the previous close counts as rising, the same as when no change is known.
  Publish(core::Quote{4950, 4950});
  EXPECT_TRUE(es->Chart()->IsRising()) << "zero";
  EXPECT_EQ(change_colour(), DayLineChart::Rising);
}

}  // namespace
}  // namespace vc::app
