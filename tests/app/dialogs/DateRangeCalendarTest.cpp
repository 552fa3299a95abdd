/*
 * Exercises a two-month calendar as a shown widget, with simulated clicks, and reads back its
 * titles, day looks, summary and change signal. Bound sets the selectable limits and redraws, and
 * Click presses the button of one day. The order matters: limits come first, then a range, because
 * the range is clamped to the limits and decides which two months are on screen, and so which days
 * have a button to press.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "VelmorinCharts.App/dialogs/DateRangeCalendar.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

QDate D(int y, int m, int d) { return QDate(y, m, d); }

class DateRangeCalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calendar_.resize(720, 420);
    calendar_.show();
    // A fatal failure in SetUp keeps the test body from running, so no test clicks on a window
    // that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar_));
  }

  // Setting the limits is followed by an explicit rebuild of the presets and a redraw, so the
  // buttons on screen match the new limits before a test uses them.
  void Bound(QDate first, QDate last) {
    calendar_.SetFirst(first);
    calendar_.SetLast(last);
    calendar_.BuildPresets();
    calendar_.Render();
  }

  void Click(QDate day) {
    DayButton* button = calendar_.DayButtonFor(day);
    // A fatal assertion leaves only this helper, not the calling test, so the message names the
    // day that had no button.
    ASSERT_NE(button, nullptr) << day.toString(Qt::ISODate).toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }

  DateRangeCalendar calendar_;
};

TEST_F(DateRangeCalendarTest, NewCalendarShowsLastMonthAndThisOne) {
  const QDate today = QDate::currentDate();
  const QDate previous = DateRangeSelection::MonthOf(today).addMonths(-1);
  EXPECT_EQ(calendar_.MonthTitle(0), DateRangeSelection::MonthTitle(previous));
  EXPECT_EQ(calendar_.MonthTitle(1), DateRangeSelection::MonthTitle(today));
  EXPECT_FALSE(calendar_.Start() || calendar_.End());
  EXPECT_EQ(calendar_.SummaryText(), u"Elige el primer día");
  EXPECT_TRUE(calendar_.PresetButtons().isEmpty());
  // One button for each day of both months and none for the blank cells: February and March 2026
  // would give 28 + 31 = 59.
  EXPECT_EQ(calendar_.DayButtons().size(), previous.daysInMonth() + today.daysInMonth());
}

TEST_F(DateRangeCalendarTest, TwoClicksSelectARangeAndRaiseRangeChangedOnce) {
  Bound(D(2025, 1, 1), D(2026, 3, 31));
  // Brings March on screen so that the days below have buttons. The spy is created afterwards, so
  // it counts the clicks alone.
  calendar_.SetRange(D(2026, 3, 1), D(2026, 3, 2));
  QSignalSpy changed(&calendar_, &DateRangeCalendar::RangeChanged);
  Click(D(2026, 3, 20));
  EXPECT_EQ(changed.count(), 0);
  // The first day is already painted as an end although no range exists and no signal has been
  // sent.
  EXPECT_EQ(calendar_.DayButtonFor(D(2026, 3, 20))->Look().Background, DialogKit::AccentBlue);
  // Earlier than the first click, so the two ends are swapped. Both ends count: 20 - 10 + 1 = 11
  // days.
  Click(D(2026, 3, 10));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(calendar_.Start(), D(2026, 3, 10));
  EXPECT_EQ(calendar_.End(), D(2026, 3, 20));
  EXPECT_TRUE(calendar_.SummaryText().endsWith(u"   ·   11 días"));
  const auto between = calendar_.DayButtonFor(D(2026, 3, 15))->Look();
  EXPECT_EQ(between.Background,
            DialogKit::Mix(DialogKit::AccentBlue, DialogKit::SectionBackground, 0.28));
  // Days between the ends have square corners, so neighbours join into one band; the ends are
  // rounded by 6.
  EXPECT_EQ(between.CornerRadius, 0);
  const auto end = calendar_.DayButtonFor(D(2026, 3, 20))->Look();
  EXPECT_EQ(end.Text, QColor(Qt::white));
  EXPECT_TRUE(end.Bold);
  EXPECT_EQ(end.CornerRadius, 6);
}

TEST_F(DateRangeCalendarTest, DaysOutsideTheBoundsAreStruckAndDead) {
  Bound(D(2025, 1, 1), D(2026, 3, 15));
  calendar_.SetRange(D(2026, 3, 1), D(2026, 3, 2));
  DayButton* late = calendar_.DayButtonFor(D(2026, 3, 16));
  ASSERT_NE(late, nullptr);
  EXPECT_FALSE(late->isEnabled());
  EXPECT_TRUE(late->Look().Struck);
  EXPECT_EQ(late->Look().Text, QColor(QRgb{0x4a5565}));
  QTest::mouseClick(late, Qt::LeftButton);
  // An accepted first click would leave a pending day, so its absence shows that the click did not
  // reach the selection.
  EXPECT_FALSE(calendar_.Selection().Pending());
  // Weekends in range are dimmed, weekdays bright.
  EXPECT_EQ(calendar_.DayButtonFor(D(2026, 3, 7))->Look().Text, DialogKit::SecondaryText);
  EXPECT_EQ(calendar_.DayButtonFor(D(2026, 3, 9))->Look().Text, DialogKit::PrimaryText);
}

TEST_F(DateRangeCalendarTest, PresetsSelectFromTheBoundsAtClickTime) {
  Bound(D(2020, 1, 1), D(2026, 3, 15));
  const auto presets = calendar_.PresetButtons();
  ASSERT_EQ(presets.size(), 5);
  EXPECT_EQ(presets[0]->text(), u"Última semana");
  EXPECT_EQ(presets[4]->text(), u"Todo el histórico");
  EXPECT_FALSE(presets[2]->icon().isNull());
  QSignalSpy changed(&calendar_, &DateRangeCalendar::RangeChanged);
  QTest::mouseClick(presets[2], Qt::LeftButton);
  EXPECT_EQ(calendar_.Start(), D(2026, 2, 1));
  EXPECT_EQ(calendar_.End(), D(2026, 2, 28));
  // The presets are not rebuilt here: the existing button has to read the new limit when clicked.
  // Seven days ending on 10 April start on 4 April.
  calendar_.SetLast(D(2026, 4, 10));
  QTest::mouseClick(presets[0], Qt::LeftButton);
  EXPECT_EQ(calendar_.Start(), D(2026, 4, 4));
  EXPECT_EQ(changed.count(), 2);
  // Rebuilding replaces the old buttons; adding to them would give 10.
  calendar_.BuildPresets();
  EXPECT_EQ(calendar_.PresetButtons().size(), 5);
}

TEST_F(DateRangeCalendarTest, ArrowsAndMonthGrid) {
  Bound(D(2026, 2, 10), D(2026, 3, 15));
  calendar_.SetRange(D(2026, 3, 1), D(2026, 3, 5));
  EXPECT_EQ(calendar_.MonthTitle(0), u"Febrero 2026");
  EXPECT_EQ(calendar_.MonthTitle(1), u"Marzo 2026");
  // The limits lie in February and March, the two months shown, so there is nothing to step to on
  // either side.
  EXPECT_FALSE(calendar_.PreviousArrow()->isEnabled());
  EXPECT_FALSE(calendar_.NextArrow()->isEnabled());
  EXPECT_EQ(calendar_.PreviousArrow()->size(), QSize(30, 28));
  // 1 March 2026 is a Sunday: six empty cells before it; 1 February is a Sunday too.
  EXPECT_EQ(calendar_.DayCell(D(2026, 3, 1)), QPoint(6, 1));
  // Points are (column, row), with Monday in column 0 and the first week in row 1. 2 March is a
  // Monday and opens the second week.
  EXPECT_EQ(calendar_.DayCell(D(2026, 3, 2)), QPoint(0, 2));

  calendar_.SetLast(D(2026, 5, 1));
  calendar_.Render();
  ASSERT_TRUE(calendar_.NextArrow()->isEnabled());
  // A step moves the view by one month, not two, so March goes from the right side to the left.
  QTest::mouseClick(calendar_.NextArrow(), Qt::LeftButton);
  EXPECT_EQ(calendar_.MonthTitle(0), u"Marzo 2026");
  EXPECT_EQ(calendar_.MonthTitle(1), u"Abril 2026");
  EXPECT_TRUE(calendar_.PreviousArrow()->isEnabled());
  EXPECT_EQ(calendar_.DayCell(D(2026, 4, 1)), QPoint(2, 1));  // a Wednesday
}

}  // namespace
}  // namespace vc::app
