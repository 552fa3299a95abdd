/*
 * Checks the equity curve by painting it into an image and counting pixels near the expected
 * colours, next to direct checks of its scale and label text. Positions follow from a 300 by 190
 * image with a 10 px margin around the plot, so the value axis runs from y = 180 up to y = 10.
 * Counts are mostly compared with bounds, which leaves room for antialiasing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "VelmorinCharts.App/replay/EquityCurve.h"
#include "support/PixelProbe.h"

namespace vc::app {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 190;

// Times run 0, 1, 2 and so on, so the points are evenly spaced.
std::vector<core::EquityPoint> Curve(std::initializer_list<double> values) {
  std::vector<core::EquityPoint> points;
  int64_t time = 0;
  for (double value : values) points.push_back({.Time = time++, .NetDollars = value});
  return points;
}

// Starting from transparent lets a test see what the panel leaves unpainted, such as its rounded
// corners.
QImage Rendered(const std::vector<core::EquityPoint>& points) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  EquityCurve::Render(painter, QSizeF(kWidth, kHeight), points);
  return image;
}

// Pixels of the rectangle close to the colour.
int Near(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 40) {
  return test::CountPixels(image, rect, [&](QRgb pixel) {
    return qAlpha(pixel) == 255 && test::ColorDistance(pixel, colour.rgb()) < tolerance;
  });
}

const QRect kPlot(10, 10, kWidth - 20, kHeight - 20);

TEST(EquityCurveTest, NoPointAndOnePointDrawOnlyThePanel) {
  const QImage empty = Rendered({});
  EXPECT_EQ(Rendered(Curve({150})), empty);
  EXPECT_EQ(empty.pixel(kWidth / 2, kHeight / 2), EquityCurve::PanelFill.rgb());
  // Six pixels in from each side, all 288 × 178 pixels must be panel fill, so neither a curve, a
  // label nor a zero line was drawn.
  EXPECT_EQ(Near(empty, empty.rect().adjusted(6, 6, -6, -6), EquityCurve::PanelFill),
            (kWidth - 12) * (kHeight - 12));
  EXPECT_EQ(qAlpha(empty.pixel(0, 0)), 0);  // the rounded corner
}

TEST(EquityCurveTest, PositiveValuesPutTheZeroLineOnTheBottomEdge) {
  const auto points = Curve({100, 300, 200});
  // The lowest value is 100, yet the scale starts at 0: zero is part of the range even when no
  // point reaches it.
  EXPECT_EQ(EquityCurve::ScaleOf(points), (EquityCurve::Scale{.Low = 0, .High = 300}));
  EXPECT_EQ(EquityCurve::LabelText(0), QStringLiteral("0 $"));
  EXPECT_EQ(EquityCurve::LabelText(1234.6), QStringLiteral("1,235 $"));
  const QImage image = Rendered(points);
  // The dashed line at y = h − 10 covers the two pixel rows around it, in dashes.
  const int dashes = test::CountPixels(image, QRect(40, kHeight - 11, kWidth - 80, 2), [](QRgb p) {
    return test::ColorDistance(p, EquityCurve::PanelFill.rgb()) > 4;
  });
  EXPECT_GT(dashes, 40);
  // A solid line would fill both rows of 220 pixels, 440 in all; the gaps must keep the count
  // below that.
  EXPECT_LT(dashes, 2 * (kWidth - 80));
  EXPECT_EQ(Near(image, QRect(40, kHeight / 2, kWidth - 80, 1), EquityCurve::ZeroLine, 4), 0);
  EXPECT_GT(Near(image, kPlot, EquityCurve::Gain), 0);
}

TEST(EquityCurveTest, AllZeroValuesScaleFromZeroToOneWithAGreenLine) {
  const auto points = Curve({0, 0, 0});
  // Low and high would both be 0, a range with no height to divide by, so the top becomes 1.
  EXPECT_EQ(EquityCurve::ScaleOf(points), (EquityCurve::Scale{.Low = 0, .High = 1}));
  EXPECT_EQ(EquityCurve::LabelText(1), QStringLiteral("1 $"));
  const QImage image = Rendered(points);
  EXPECT_GT(Near(image, QRect(20, kHeight - 12, kWidth - 40, 4), EquityCurve::Gain), kWidth / 2);
  EXPECT_EQ(Near(image, image.rect(), EquityCurve::Loss), 0);
}

TEST(EquityCurveTest, TheLastValueDecidesTheColour) {
  // The curve is above zero until its final -5, and that one value colours all of it as a loss.
  // Ending exactly at 0 counts as a gain.
  const QImage below = Rendered(Curve({100, 400, 300, -5}));
  EXPECT_GT(Near(below, kPlot, EquityCurve::Loss), 0);
  EXPECT_EQ(Near(below, below.rect(), EquityCurve::Gain), 0);
  EXPECT_EQ(EquityCurve::ScaleOf(Curve({100, 400, 300, -5})),
            (EquityCurve::Scale{.Low = -5, .High = 400}));
  const QImage at_zero = Rendered(Curve({-100, 0}));
  EXPECT_GT(Near(at_zero, kPlot, EquityCurve::Gain), 0);
  EXPECT_EQ(Near(at_zero, at_zero.rect(), EquityCurve::Loss), 0);
}

TEST(EquityCurveTest, TwoPointsSpanThePlotFromSideToSide) {
  const QImage image = Rendered(Curve({0, 100}));
  auto column_has_curve = [&](int x) {
    return Near(image, QRect(x, 0, 1, kHeight), EquityCurve::Gain) > 0;
  };
  EXPECT_TRUE(column_has_curve(10));
  // The plot ends at x = 290, so 289 is its last column, while 7 and 292 lie in the margins.
  EXPECT_TRUE(column_has_curve(kWidth - 11));
  EXPECT_FALSE(column_has_curve(7));
  EXPECT_FALSE(column_has_curve(kWidth - 8));
  // From the bottom-left corner of the plot to its top-right one.
  EXPECT_GT(Near(image, QRect(9, kHeight - 13, 4, 4), EquityCurve::Gain), 0);
  EXPECT_GT(Near(image, QRect(kWidth - 13, 9, 4, 4), EquityCurve::Gain), 0);
}

}  // namespace
}  // namespace vc::app
