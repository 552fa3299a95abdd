/*
 * Checks the date logic behind a range calendar without creating a widget. Two picks, a preset or
 * SetRange give a range, which is then read as its ends, the two months to show, the look of a day
 * and Spanish text. The object is built from a given day that becomes its upper limit and fixes
 * the months first shown, so the results do not depend on the clock. First and Last are plain
 * fields, and tests change First before SetRange, which clamps to both.
 */
#include <gtest/gtest.h>

#include "VelmorinCharts.App/dialogs/DateRangeSelection.h"

namespace vc::app {
namespace {

using Preset = DateRangeSelection::Preset;

QDate D(int y, int m, int d) { return QDate(y, m, d); }

TEST(DateRangeSelectionTest, NewSelectionShowsPreviousAndCurrentMonthWithoutRange) {
  const DateRangeSelection selection(D(2026, 3, 15));
  EXPECT_EQ(selection.First, D(2000, 1, 1));
  EXPECT_EQ(selection.Last, D(2026, 3, 15));
  // A month is represented by its first day, and the right month is the one after the left.
  EXPECT_EQ(selection.ShownMonth(), D(2026, 2, 1));
  EXPECT_EQ(selection.RightMonth(), D(2026, 3, 1));
  EXPECT_FALSE(selection.Start() || selection.End() || selection.Pending());
  EXPECT_EQ(selection.Summary(), u"Elige el primer día");
}

TEST(DateRangeSelectionTest, TwoClicksInEitherOrderMakeARange) {
  DateRangeSelection selection(D(2026, 3, 31));
  // False means that a second day is still awaited; true means that the range is complete.
  EXPECT_FALSE(selection.Pick(D(2026, 3, 20)));
  EXPECT_EQ(selection.Pending(), D(2026, 3, 20));
  EXPECT_EQ(selection.Summary(), u"Desde vie 20 mar 2026  ·  elige el último día");
  // The second pick may be the earlier day; the ends are put in order.
  EXPECT_TRUE(selection.Pick(D(2026, 3, 10)));
  EXPECT_EQ(selection.Start(), D(2026, 3, 10));
  EXPECT_EQ(selection.End(), D(2026, 3, 20));
  EXPECT_FALSE(selection.Pending());
  // The word mar stands here both for martes, the weekday, and for marzo, the month.
  EXPECT_EQ(selection.Summary(), u"Desde mar 10 mar 2026   Hasta vie 20 mar 2026   ·   11 días");

  // A new first click drops the range until the second one.
  EXPECT_FALSE(selection.Pick(D(2026, 3, 5)));
  EXPECT_FALSE(selection.Start() || selection.End());
  // Picking the same day twice is a valid range. Both ends count, so it is 1 day, and the text
  // keeps the plural.
  EXPECT_TRUE(selection.Pick(D(2026, 3, 5)));
  EXPECT_EQ(selection.Start(), D(2026, 3, 5));
  EXPECT_EQ(selection.End(), D(2026, 3, 5));
  EXPECT_TRUE(selection.Summary().endsWith(u"   ·   1 días"));
}

TEST(DateRangeSelectionTest, PresetsCountFromLast) {
  const QDate first = D(2020, 6, 1);
  const QDate last = D(2026, 3, 15);
  using Range = std::pair<QDate, QDate>;
  // Both ends belong to the range, so a week ending on 15 March goes back six days, to the 9th.
  EXPECT_EQ(DateRangeSelection::PresetRange(Preset::LastWeek, first, last),
            Range(D(2026, 3, 9), last));
  // This is a fixed 30 days, not a calendar month: 15 days from 14 to 28 February and 15 in March.
  EXPECT_EQ(DateRangeSelection::PresetRange(Preset::LastMonth, first, last),
            Range(D(2026, 2, 14), last));
  EXPECT_EQ(DateRangeSelection::PresetRange(Preset::PreviousMonth, first, last),
            Range(D(2026, 2, 1), D(2026, 2, 28)));
  // Goes back three calendar months, to 15 December, and then forward one day, so the same day of
  // the month is not counted twice. The added day also turns 28 February into the 1 March expected
  // below.
  EXPECT_EQ(DateRangeSelection::PresetRange(Preset::LastThreeMonths, first, last),
            Range(D(2025, 12, 16), last));
  EXPECT_EQ(DateRangeSelection::PresetRange(Preset::AllHistory, first, last), Range(first, last));
  // Month ends clamp: three months before 31 May is 28 February.
  EXPECT_EQ(DateRangeSelection::PresetRange(Preset::LastThreeMonths, first, D(2026, 5, 31)).first,
            D(2026, 3, 1));
  EXPECT_EQ(DateRangeSelection::PresetLabel(Preset::LastWeek), u"Última semana");
  EXPECT_EQ(DateRangeSelection::PresetLabel(Preset::LastMonth), u"Último mes");
  EXPECT_EQ(DateRangeSelection::PresetLabel(Preset::PreviousMonth), u"Mes anterior");
  EXPECT_EQ(DateRangeSelection::PresetLabel(Preset::LastThreeMonths), u"Últimos 3 meses");
  EXPECT_EQ(DateRangeSelection::PresetLabel(Preset::AllHistory), u"Todo el histórico");
}

TEST(DateRangeSelectionTest, SetRangeClampsOrdersAndShowsTheEndMonthOnTheRight) {
  DateRangeSelection selection(D(2026, 3, 15));
  selection.First = D(2025, 1, 10);
  // Given in reverse and past the limit: the dates are ordered to 1 March and 2 April, then the
  // end is cut to 15 March. The end's month goes on the right, so February is on the left.
  selection.SetRange(D(2026, 4, 2), D(2026, 3, 1));
  EXPECT_EQ(selection.Start(), D(2026, 3, 1));
  EXPECT_EQ(selection.End(), D(2026, 3, 15));
  EXPECT_EQ(selection.ShownMonth(), D(2026, 2, 1));
  selection.SetRange(D(2024, 1, 1), D(2025, 1, 20));
  EXPECT_EQ(selection.Start(), D(2025, 1, 10));
  // The month before January 2025 holds nothing selectable: January stays on the left.
  EXPECT_EQ(selection.ShownMonth(), D(2025, 1, 1));

  // Only March holds selectable days now. It stays on the left, and April fills the right side
  // although none of its days can be picked.
  selection.First = D(2026, 3, 2);
  selection.SetRange(D(2026, 3, 3), D(2026, 3, 9));
  EXPECT_EQ(selection.ShownMonth(), D(2026, 3, 1));
  EXPECT_EQ(selection.RightMonth(), D(2026, 4, 1));
}

TEST(DateRangeSelectionTest, ArrowsStayWithinTheMonthsThatHoldSelectableDays) {
  DateRangeSelection selection(D(2026, 3, 15));
  // Selectable days run from January to March, so a two-month view has just two positions, and
  // each of them blocks one arrow.
  selection.First = D(2026, 1, 20);
  selection.SetRange(D(2026, 3, 1), D(2026, 3, 2));  // shows February and March
  EXPECT_TRUE(selection.CanShowPrevious());
  EXPECT_FALSE(selection.CanShowNext());
  selection.ShowPreviousMonth();  // January and February
  EXPECT_FALSE(selection.CanShowPrevious());
  EXPECT_TRUE(selection.CanShowNext());
}

TEST(DateRangeSelectionTest, DayLooks) {
  using Look = DateRangeSelection::DayLook;
  // The three flags of a look are, in order: within the limits, an end or the pending day, and
  // inside a complete range.
  DateRangeSelection selection(D(2026, 3, 15));
  selection.SetRange(D(2026, 3, 2), D(2026, 3, 5));
  EXPECT_EQ(selection.Look(D(2026, 3, 2)), (Look{true, true, true}));
  EXPECT_EQ(selection.Look(D(2026, 3, 3)), (Look{true, false, true}));
  EXPECT_EQ(selection.Look(D(2026, 3, 6)), (Look{true, false, false}));
  EXPECT_EQ(selection.Look(D(2026, 3, 16)), (Look{false, false, false}));
  // A pick drops the old range, so the 4th is an end with no range around it and the 2nd becomes
  // an ordinary day again.
  selection.Pick(D(2026, 3, 4));
  EXPECT_EQ(selection.Look(D(2026, 3, 4)), (Look{true, true, false}));
  EXPECT_EQ(selection.Look(D(2026, 3, 2)), (Look{true, false, false}));
}

TEST(DateRangeSelectionTest, SpanishTexts) {
  EXPECT_EQ(DateRangeSelection::Describe(D(2026, 1, 5)), u"lun 05 ene 2026");
  EXPECT_EQ(DateRangeSelection::Describe(D(2026, 9, 12)), u"sáb 12 sep 2026");
  EXPECT_EQ(DateRangeSelection::Describe(D(2026, 4, 1)), u"mié 01 abr 2026");
  EXPECT_EQ(DateRangeSelection::MonthTitle(D(2026, 3, 1)), u"Marzo 2026");
  EXPECT_EQ(DateRangeSelection::MonthTitle(D(2025, 9, 1)), u"Septiembre 2025");
  // Weekday 3 is Wednesday, as Qt counts from Monday as 1. Spanish calendars write it X to tell it
  // from the M of martes.
  EXPECT_EQ(DateRangeSelection::WeekdayInitial(3), u"X");
  // Blank cells before the 1st in a week that starts on Monday: the weekday number minus one, 7 -
  // 1 = 6 for a Sunday.
  EXPECT_EQ(DateRangeSelection::LeadingBlanks(D(2026, 3, 1)), 6);  // a Sunday
  EXPECT_EQ(DateRangeSelection::LeadingBlanks(D(2026, 6, 1)), 0);  // a Monday
}

}  // namespace
}  // namespace vc::app
