/*
 * Checks the arithmetic and the painting of the diary charts, and the button that filters by
 * several options. Ranges, labels and positions are compared as plain numbers, while painting is
 * judged by grabbing the widget into an image and counting the pixels close to a palette colour.
 * The filter button is worked through the check boxes in its flyout, and its text, selection and
 * change signal are compared after each step.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimeZone>
#include <string>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/journal/DiaryBarChart.h"
#include "VelmorinCharts.App/journal/DiaryLineChart.h"
#include "VelmorinCharts.App/journal/DiaryPalette.h"
#include "VelmorinCharts.App/journal/DiarySelectionButton.h"
#include "core/marketdata/Money.h"
#include "support/PixelProbe.h"

namespace vc::app {
namespace {

using test::ColorDistance;
using test::CountPixels;

// The small tolerance keeps strongly blended edge pixels out of the counts.
bool Near(QRgb pixel, const QColor& colour) { return ColorDistance(pixel, colour.rgb()) < 8; }

// The chart drawn on the card colour the diary puts under it.
QImage Shot(QWidget& chart, int width) {
  // The height is the chart's own minimum, so the tests can rely on fixed y positions.
  chart.resize(width, chart.minimumHeight());
  QPalette palette = chart.palette();
  palette.setColor(QPalette::Window, DiaryPalette::Card);
  chart.setPalette(palette);
  // RGB32 makes the pixels opaque, in the same form as the QColor::rgb() values they are compared
  // with.
  return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int Count(const QImage& image, const QColor& colour) {
  return CountPixels(image, image.rect(), [&](QRgb pixel) { return Near(pixel, colour); });
}

TEST(DiaryChartTest, RangesAlwaysHoldZeroWithRoomAround) {
  // The room is 8 % of the span and goes only to an end away from zero. For -50 and 100 the span
  // is 150 and the room 12, giving -62 to 112; for 5 and 10 the range starts at 0 and ends at
  // 10.8. No values count as 0 to 1.
  const std::vector<std::pair<std::vector<double>, std::pair<double, double>>> cases = {
      {{}, {0, 1.08}}, {{5, 10}, {0, 10.8}}, {{-10, -5}, {-10.8, 0}}, {{-50, 100}, {-62, 112}}};
  for (const auto& [values, expected] : cases) {
    const auto [min, max] = DiaryChart::RangeOf(values);
    EXPECT_DOUBLE_EQ(min, expected.first) << values.size();
    EXPECT_DOUBLE_EQ(max, expected.second) << values.size();
  }
  EXPECT_EQ(DiaryChart::GridValues(0, 1.08), (std::vector<double>{0, 1.08}));
  // Zero is a grid value of its own only when it lies inside the range; as an end it is not listed
  // twice.
  EXPECT_EQ(DiaryChart::GridValues(-10.8, 0), (std::vector<double>{-10.8, 0}));
  EXPECT_EQ(DiaryChart::GridValues(-62, 112), (std::vector<double>{-62, 0, 112}));
}

TEST(DiaryChartTest, AxisLabelsAreWholeDollarsOrTheMask) {
  EXPECT_EQ(DiaryChart::AxisLabel(-1250.4), "-$1,250");
  EXPECT_EQ(DiaryChart::AxisLabel(0), "$0");
  core::Money::SetHidden(true);
  EXPECT_EQ(DiaryChart::AxisLabel(112), "••••");
  // The switch is shared by the whole process, so it is put back for the tests that follow.
  core::Money::SetHidden(false);
}

TEST(DiaryChartTest, HoursWithoutTradesShowTheEmptyState) {
  DiaryBarChart chart;
  chart.SetBars(std::vector<ChartBar>(24, ChartBar{"00", 0, ""}));
  EXPECT_TRUE(chart.ShowsEmptyState());
  // The top grid line, when there is a grid, runs along y = 12.
  const QRect top_line(64, 11, 500 - 76, 3);
  auto grid_pixels = [&](const QImage& image) {
    return CountPixels(image, top_line,
                       [](QRgb pixel) { return Near(pixel, DiaryPalette::Border); });
  };
  const QImage empty = Shot(chart, 500);
  EXPECT_EQ(grid_pixels(empty), 0);
  // The text sits in the middle.
  EXPECT_GT(
      CountPixels(empty, QRect(150, 100, 200, 20),
                  [](QRgb pixel) { return ColorDistance(pixel, DiaryPalette::Card.rgb()) > 40; }),
      20);

  std::vector<ChartBar> one(24, ChartBar{"00", 0, ""});
  // The value is 0 here too, so the chart cannot tell an empty hour by its value alone.
  one[9] = {"09", 0, "09: +$0.00 · 1 trades · 0 % ganadores"};  // a break-even hour counts
  chart.SetBars(one);
  EXPECT_FALSE(chart.ShowsEmptyState());
  // The line is 500 - 76 = 424 pixels long, so more than 400 means it runs across nearly the whole
  // plot.
  EXPECT_GT(grid_pixels(Shot(chart, 500)), 400);
}

TEST(DiaryChartTest, ATinyBarIsStillOnePixelHigh) {
  DiaryBarChart chart;
  // On a range of 108 over 184 pixels, 0.001 would be about 0.002 pixels high and vanish without a
  // minimum height.
  chart.SetBars({{"a", 100, "a"}, {"b", 0.001, "b"}});
  const QImage image = Shot(chart, 400);
  // Slots of (400 - 76) / 2 = 162; the second bar is centred at 64 + 1.5 x 162 = 307, on the
  // zero line at y = 12 + 184.
  const int tiny = CountPixels(image, QRect(300, 0, 15, 200),
                               [](QRgb pixel) { return Near(pixel, DiaryPalette::Gain); });
  EXPECT_GE(tiny, 1);
  // The probe is 15 pixels wide, so this allows two rows at most.
  EXPECT_LE(tiny, 2 * 15);
  // The first bar is centred at 64 + 0.5 x 162 = 145, inside this probe.
  EXPECT_GT(CountPixels(image, QRect(130, 0, 30, 196),
                        [](QRgb pixel) { return Near(pixel, DiaryPalette::Gain); }),
            100);
}

TEST(DiaryChartTest, TheTooltipIsTheTipOfTheBarUnderThePointer) {
  DiaryBarChart chart;
  chart.resize(400, 220);
  chart.SetBars({{"a", 100, "primera"}, {"b", -5, "segunda"}});
  // The event is sent straight to the chart, so the test does not depend on a real pointer.
  auto move_to = [&](double x) {
    QMouseEvent event(QEvent::MouseMove, QPointF(x, 50), QPointF(x, 50), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &event);
    return chart.toolTip().toStdString();
  };
  // The plot runs from 64 to 388 and the slots meet at 226: 100 falls in the first and 300 in the
  // second, while 30 and 395 lie outside and must clear the tip.
  EXPECT_EQ(move_to(100), "primera");
  EXPECT_EQ(move_to(300), "segunda");
  EXPECT_EQ(move_to(30), "");
  EXPECT_EQ(move_to(395), "");
}

TEST(DiaryChartTest, ASinglePointSitsAtTheCentre) {
  // One point has no span to spread over, so it goes to 64 + 162 = 226; several points run from
  // edge to edge.
  EXPECT_DOUBLE_EQ(DiaryLineChart::PointX(0, 1, 400), 64 + (400 - 76) / 2.0);
  EXPECT_DOUBLE_EQ(DiaryLineChart::PointX(0, 3, 400), 64);
  EXPECT_DOUBLE_EQ(DiaryLineChart::PointX(2, 3, 400), 388);
}

TEST(DiaryChartTest, TheCurveTakesTheColourOfItsEnd) {
  DiaryLineChart chart;
  chart.SetTimeZone(QTimeZone::utc());
  // The curve begins above zero, so only its last value can make it a loss.
  chart.SetPoints({{1'772'400'000, 150}, {1'772'500'000, -200}});
  EXPECT_EQ(DiaryLineChart::ColourOf(chart.Points()), DiaryPalette::Loss);
  QImage image = Shot(chart, 400);
  EXPECT_GT(Count(image, DiaryPalette::Loss), 50);
  EXPECT_EQ(Count(image, DiaryPalette::Gain), 0);

  // An end of exactly zero counts as a gain.
  chart.SetPoints({{1'772'400'000, -50}, {1'772'500'000, 0}});
  EXPECT_EQ(DiaryLineChart::ColourOf(chart.Points()), DiaryPalette::Gain);
  image = Shot(chart, 400);
  EXPECT_GT(Count(image, DiaryPalette::Gain), 50);
  EXPECT_EQ(Count(image, DiaryPalette::Loss), 0);
}

// The check boxes of a selection button's flyout, by their text.
QCheckBox* Box(const DiarySelectionButton& button, const QString& text) {
  for (QCheckBox* box : button.Flyout()->findChildren<QCheckBox*>()) {
    if (box->text() == text) return box;
  }
  return nullptr;
}

TEST(DiarySelectionButtonTest, AVanishedOptionLeavesTheSelectionQuietly) {
  DiarySelectionButton button(QStringLiteral("Cuentas"));
  EXPECT_EQ(button.text(), "Cuentas: todos");
  // Options arrive unsorted and with B twice; the list is sorted and holds each once.
  button.SetOptions({"C", "B", "A", "B"});
  EXPECT_EQ(button.Options(), (std::vector<std::string>{"A", "B", "C"}));
  QSignalSpy changed(&button, &DiarySelectionButton::Changed);
  Box(button, "B")->setChecked(true);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(button.text(), "Cuentas: B");
  EXPECT_EQ(button.Selected(), (std::set<std::string>{"B"}));
  Box(button, "C")->setChecked(true);
  EXPECT_EQ(button.text(), "Cuentas: 2");
  Box(button, "C")->setChecked(false);

  button.SetOptions({"A", "C"});
  // The three signals come from checking B, checking C and unchecking C. Dropping the vanished B
  // adds none, and the selection returns to no filter instead of an empty set.
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(button.Selected(), std::nullopt);
  EXPECT_EQ(button.text(), "Cuentas: todos");
  EXPECT_EQ(Box(button, "B"), nullptr);
  EXPECT_FALSE(Box(button, "A")->isChecked());
}

TEST(DiarySelectionButtonTest, OptionsDifferingInCaseAreBothListedSideBySide) {
  DiarySelectionButton button(QStringLiteral("Instrumentos"));
  button.SetOptions({"nq", "es", "ES", "CL"});
  // Byte order would put ES ahead of es; the two are distinct options, so neither is dropped as a
  // duplicate.
  EXPECT_EQ(button.Options(), (std::vector<std::string>{"CL", "es", "ES", "nq"}));
  ASSERT_NE(Box(button, "es"), nullptr);
  Box(button, "ES")->setChecked(true);
  EXPECT_EQ(button.Selected(), (std::set<std::string>{"ES"}));

  QSignalSpy changed(&button, &DiarySelectionButton::Changed);
  // Clearing unchecks the boxes but is announced as one change.
  button.Flyout()->findChild<QPushButton*>("ClearFilterButton")->click();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(button.Selected(), std::nullopt);
  EXPECT_FALSE(Box(button, "ES")->isChecked());
}

}  // namespace
}  // namespace vc::app
