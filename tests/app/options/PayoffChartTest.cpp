/*
 * Checks the payoff chart by the pixels it draws: a test sets a curve, break-evens and a spot
 * price, grabs the widget into an image and counts colours in areas worked out from a fixed widget
 * size. The hover is driven by mouse events sent straight to the widget, and its text is read
 * through ReadingAt. AmountPrivacy is one switch for the whole process, so code that turns it on
 * has to turn it off again. The fixture's tests draw without showing a window; the redraw test
 * needs a shown one because it counts paint events.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/options/PayoffChart.h"
#include "core/marketdata/Money.h"
#include "support/FutureWait.h"
#include "support/LocaleGuard.h"
#include "support/PixelProbe.h"

namespace vc::app {
namespace {

using core::PayoffPoint;
using namespace Qt::StringLiterals;

constexpr int kWidth = 584;   // a plot 500 wide
constexpr int kHeight = 340;  // and 300 high
// The margins are 70 left, 14 top, 14 right and 26 bottom: 70 + 500 + 14 = 584 and 14 + 300 + 26 =
// 340. QRect::bottom() is the last row inside, 14 + 300 - 1 = 313. The positions expected below
// start from these numbers.
const QRect kPlot(70, 14, 500, 300);

// A put credit spread: 4900 / 5000, credit 130 a contract, break-even at 4987.
std::vector<PayoffPoint> Spread() { return {{4800, -870}, {4900, -870}, {5000, 130}, {5100, 130}}; }

// The bound is inclusive, so a tolerance of 0 still accepts a distance of 0.
bool Near(QRgb pixel, const QColor& colour, int tolerance = 12) {
  return test::ColorDistance(pixel, colour.rgb()) <= tolerance;
}

int Count(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 12) {
  return test::CountPixels(image, area, [&](QRgb pixel) { return Near(pixel, colour, tolerance); });
}

// Rows of the area where most pixels have the colour.
std::vector<int> RowsOf(const QImage& image, const QRect& area, const QColor& colour) {
  std::vector<int> rows;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // The half is an integer division: in the 500 wide plot a row needs at least 251 matching
    // pixels, in a 40 wide strip 21.
    if (Count(image, QRect(area.left(), y, area.width(), 1), colour, 16) > area.width() / 2) {
      rows.push_back(y);
    }
  }
  return rows;
}

class PayoffChartTest : public ::testing::Test {
 protected:
  PayoffChartTest() : invariant_(QLocale::c()) { chart_.resize(kWidth, kHeight); }
  // Runs even when a failed ASSERT ends a test with the amounts hidden, so the next test starts
  // with them shown.
  ~PayoffChartTest() override { AmountPrivacy::Set(false); }

  // grab() paints the widget without a window. One fixed format lets whole shots be compared with
  // ==.
  QImage Shot() { return chart_.grab().toImage().convertToFormat(QImage::Format_RGB32); }

  void Hover(double x, double y = 100) {
    // No button is pressed, and the default y of 100 lies within the plot's rows, 14 to 313.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), chart_.mapToGlobal(QPointF(x, y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart_, &move);
  }

  // Declared before chart_, so it is in place when the chart is built and goes after it; the
  // expected label texts then do not follow the machine's locale.
  test::LocaleGuard invariant_;
  PayoffChart chart_;
};

TEST_F(PayoffChartTest, WithoutTwoPointsOnlyTheHintIsDrawn) {
  for (const std::vector<PayoffPoint>& curve :
       {std::vector<PayoffPoint>{}, std::vector<PayoffPoint>{{5000, 120}}}) {
    chart_.SetCurve(curve);
    // Break-even, spot and hover are all set, so that one drawn without a curve would show up in
    // the counts.
    chart_.SetBreakEvens({4990});
    chart_.SetSpot(5000);
    Hover(200);
    const QImage image = Shot();
    const int hint_row = kHeight / 2 - 8;
    // AxisColour is not in this list because the hint itself is written in it, as the count
    // further down requires.
    for (const QColor& colour : {PayoffChart::ProfitColour, PayoffChart::LossColour,
                                 PayoffChart::ZeroColour, PayoffChart::HoverBoxColour}) {
      EXPECT_EQ(Count(image, image.rect(), colour, 4), 0) << curve.size();
    }
    // Background everywhere but the hint's line.
    EXPECT_EQ(Count(image, QRect(0, 0, kWidth, hint_row - 2), PayoffChart::Background, 0),
              kWidth * (hint_row - 2));
    EXPECT_GT(Count(image, QRect(16, hint_row, kWidth, 20), PayoffChart::AxisColour, 30), 20);
    EXPECT_FALSE(chart_.ReadingAt(200, chart_.size()));
  }
}

TEST_F(PayoffChartTest, AStrategyThatOnlyGainsKeepsTheZeroLineAboveTheBottom) {
  // No profit is below 100, so zero is in the drawn range only if the chart adds it.
  chart_.SetCurve({{4800, 100}, {5000, 300}, {5200, 100}});
  const QImage image = Shot();
  // Profit range 0 ... 300 widened to -30 ... 330: zero sits 30 / 360 of the height up.
  const std::vector<int> zero_rows = RowsOf(image, kPlot, PayoffChart::ZeroColour);
  ASSERT_EQ(zero_rows.size(), 1u);
  // 14 + 300 - 25 = 289, while the plot's last row is 313.
  const double expected = kPlot.top() + 300 - 30.0 / 360 * 300;
  EXPECT_NEAR(zero_rows.front(), expected, 1);
  EXPECT_LT(zero_rows.front(), kPlot.bottom() - 10);
  // Green above it and below the curve, no red anywhere.
  EXPECT_GT(Count(image, QRect(300, zero_rows.front() - 40, 20, 30),
                  test::Blend(qRgba(0x26, 0xa6, 0x9a, 41), PayoffChart::Background.rgb()), 3),
            0);
  EXPECT_EQ(Count(image, kPlot, PayoffChart::LossColour, 30), 0);
}

TEST_F(PayoffChartTest, TheSpotLineIsDrawnOnlyStrictlyInsideTheCurve) {
  chart_.SetCurve(Spread());
  struct Case {
    double spot;
    bool drawn;
  };
  // 4800 and 5100 are the curve's first and last prices and test that both bounds are exclusive;
  // 4700, 5300 and 0 lie outside.
  for (const Case& c : {Case{4800, false}, Case{5100, false}, Case{4700, false}, Case{5300, false},
                        Case{0, false}, Case{4950, true}}) {
    chart_.SetSpot(c.spot);
    const QImage image = Shot();
    // The spot's colour appears inside the plot only for its line and its label.
    const int spot_pixels = Count(image, kPlot, PayoffChart::AxisColour, 3);
    EXPECT_EQ(spot_pixels > 0, c.drawn) << c.spot;
  }
  // At 4950 the dashed line runs down the middle column: dashes and gaps of 4.
  const QImage image = Shot();
  // The spot is still 4950 from the last case, so that case has to stay last. (4950 - 4800) / 300
  // * 500 = 250 pixels from the plot's left edge.
  const int column = 70 + 250;
  const int dashes =
      Count(image, QRect(column, kPlot.top() + 30, 1, 200), PayoffChart::AxisColour, 3);
  // 200 rows hold 25 periods of 8, half of each coloured, which gives 100; the 8 allowed is one
  // whole period.
  EXPECT_NEAR(dashes, 100, 8);
}

TEST_F(PayoffChartTest, BreakEvensAtTheCurvesEndsAreNotDrawn) {
  chart_.SetCurve(Spread());
  chart_.SetBreakEvens({4800, 5100});
  EXPECT_EQ(Count(Shot(), kPlot, PayoffChart::BreakEvenColour, 10), 0);
  chart_.SetBreakEvens({4987});
  const QImage image = Shot();
  EXPECT_GT(Count(image, kPlot, PayoffChart::BreakEvenColour, 10), 30);
  // The dot sits on the zero line at 4987.
  const int x = 70 + static_cast<int>(std::lround((4987.0 - 4800) / 300 * 500));
  // Read from the first 40 columns, prices 4800 to 4824, well away from the dot.
  const int zero =
      RowsOf(image, QRect(kPlot.left(), kPlot.top(), 40, kPlot.height()), PayoffChart::ZeroColour)
          .front();
  EXPECT_TRUE(Near(image.pixel(x, zero), PayoffChart::BreakEvenColour, 10));
}

TEST_F(PayoffChartTest, TheHoverReadsThePlotFromItsLeftEdgeAndNothingInTheMargin) {
  chart_.SetCurve(Spread());
  const auto box_pixels = [&] { return Count(Shot(), kPlot, PayoffChart::HoverBoxColour, 2); };

  Hover(kPlot.left());
  ASSERT_TRUE(chart_.HoverPosition());
  std::optional<PayoffChart::Reading> reading = chart_.ReadingAt(kPlot.left(), chart_.size());
  ASSERT_TRUE(reading);
  EXPECT_DOUBLE_EQ(reading->Price, 4800);
  EXPECT_EQ(reading->Label, u"Precio 4800  ·  -870"_s);
  EXPECT_GT(box_pixels(), 500);

  Hover(kPlot.left() + 352.5);  // 5011.5: a gain, its price in the user's number format
  {
    // Replaces the fixture's locale for this block alone: 352.5 / 500 * 300 = 211.5 above 4800,
    // written with a decimal comma.
    const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
    reading = chart_.ReadingAt(kPlot.left() + 352.5, chart_.size());
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->Label, u"Precio 5011,5  ·  +130"_s);
  }
  EXPECT_GT(box_pixels(), 500);

  // Column 69 is the first one outside the plot; column 70 gave a reading above.
  Hover(kPlot.left() - 1);
  EXPECT_FALSE(chart_.ReadingAt(kPlot.left() - 1, chart_.size()));
  EXPECT_EQ(box_pixels(), 0);

  // Back inside the plot first, so that the Leave event has a hover to clear.
  Hover(200);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&chart_, &leave);
  EXPECT_FALSE(chart_.HoverPosition());
  EXPECT_EQ(box_pixels(), 0);
}

TEST_F(PayoffChartTest, HiddenAmountsMaskTheProfitLabelsAndTheHoverProfitOnly) {
  chart_.SetCurve(Spread());
  chart_.SetBreakEvens({4987});
  chart_.SetSpot(4950);
  const QRect profit_labels(0, 0, kPlot.left() - 1, kHeight);
  const QRect price_labels(kPlot.left(), kPlot.bottom() + 1, kPlot.width(), 25);
  const QImage shown = Shot();

  AmountPrivacy::Set(true);
  const QImage hidden = Shot();
  EXPECT_NE(hidden.copy(profit_labels), shown.copy(profit_labels));
  EXPECT_EQ(hidden.copy(price_labels), shown.copy(price_labels));
  EXPECT_EQ(hidden.copy(kPlot), shown.copy(kPlot));  // break-even and spot labels stay
  EXPECT_EQ(chart_.ReadingAt(kPlot.left(), chart_.size())->Label, u"Precio 4800  ·  ••••"_s);

  AmountPrivacy::Set(false);
  EXPECT_EQ(Shot(), shown);
}

// Counts its paints, to see the redraws the chart asks for.
class CountingChart : public PayoffChart {
 public:
  int Paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++Paints;
    PayoffChart::paintEvent(event);
  }
};

TEST(PayoffChartRedrawTest, AShownChartRedrawsWhenTheAmountSwitchChanges) {
  CountingChart chart;
  chart.resize(kWidth, kHeight);
  chart.SetCurve(Spread());
  // A hidden widget gets no paint events from update(), so the window has to be exposed first.
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
  ASSERT_TRUE(test::RunEventsUntil([&] { return chart.Paints > 0; }));
  // Lets paints still pending from the showing run before the count is taken; a late one would
  // otherwise pass for the redraw.
  QCoreApplication::processEvents();
  const int before = chart.Paints;
  AmountPrivacy::Set(true);
  EXPECT_TRUE(test::RunEventsUntil([&] { return chart.Paints > before; }));
  // There is no fixture here to reset the switch.
  AmountPrivacy::Set(false);
}

}  // namespace
}  // namespace vc::app
