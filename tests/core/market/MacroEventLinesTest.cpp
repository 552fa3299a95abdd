/*
 * Checks how macro-economic events become labelled vertical lines on a chart, how the mouse finds
 * them again and what text they show. A projection built from ten flat candles turns event times
 * into x positions, and Layout keeps the events that fit both the visible time and the width. Hit
 * testing needs only the finished lines, so its test builds them by hand. Labels and tooltips
 * depend on a time zone, which the tests pass in or fix for the local clock.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <vector>

#include "core/market/MacroEventLines.h"
#include "support/TestCandles.h"
#include "support/TimeZoneGuard.h"

namespace vc::core {

// GoogleTest finds this printer by argument-dependent lookup, which does not look into the unnamed
// namespace below, so it has to stand outside it.
void PrintTo(const MacroLine& line, std::ostream* out) { *out << ToString(line); }

namespace {

// Ten 60 s candles from 0, all visible, columns every 10 px from x = 30 with 4 px bodies, in a
// 500 px wide chart: the visible times run from -120 (two bars before the first candle) to 3000
// (the right edge, 50 columns after the first).
OverlayProjection Projection() {
  // A line goes through the middle of a body: time 0 is at 30 + 4 / 2 = 32, and each 60 s adds 10
  // px, so time t lies at 32 + t / 6.
  FootprintLayout layout;
  layout.StartIndex = 0;
  layout.EndIndex = 10;
  layout.ColumnPitch = 10;
  layout.ColumnWidth = 9;
  layout.BodyWidth = 4;
  layout.LeftInset = 30;
  layout.Width = 500;
  return OverlayProjection(test::MakeFlatCandles(10, 0, 60, 100), layout, 60);
}

MacroEvent EventAt(double time, std::string title = "Event") {
  return {.Title = std::move(title), .Currency = "USD", .Time = time, .Impact = "High"};
}

TEST(MacroEventLinesTest, LayoutPlacesEventsOfTheVisibleTimeWithinTheWidth) {
  // Fixes local time for the last check: 300 s after the epoch is 00:05 UTC but 01:05 in Madrid.
  const test::TimeZoneGuard madrid("Europe/Madrid");
  const OverlayProjection projection = Projection();
  ASSERT_EQ(projection.VisibleTime(), (TimeRange{-120, 3000}));
  // Both ends of the visible time count as inside, so the events a millisecond beyond them are
  // dropped and the ones exactly on them stay.
  const std::vector<MacroEvent> events = {
      EventAt(-120.001, "before"), EventAt(-120, "first"),     EventAt(300, "inside"),
      EventAt(3000, "last"),       EventAt(3000.001, "after"),
  };
  const std::vector<MacroLine> lines =
      MacroEventLines::Layout(events, projection, 600, QTimeZone::utc());
  ASSERT_EQ(lines.size(), 3u);
  // 32 - 120 / 6 = 12, and two minutes before the epoch reads as 23:58 of the day before.
  EXPECT_EQ(lines[0], (MacroLine{12, events[1], "USD 23:58"}));
  EXPECT_EQ(lines[1], (MacroLine{82, events[2], "USD 00:05"}));
  EXPECT_EQ(lines[2], (MacroLine{532, events[3], "USD 00:50"}));

  // A width that ends before the last line leaves it out.
  EXPECT_EQ(MacroEventLines::Layout(events, projection, 531, QTimeZone::utc()).size(), 2u);
  EXPECT_TRUE(MacroEventLines::Layout({}, projection, 600).empty());
  // Without a zone the labels are in local time.
  EXPECT_EQ(MacroEventLines::Layout({events[2]}, projection, 600).at(0).Label, "USD 01:05");
}

// With no candle there is no column to measure time from, so even an event at time 0 gets no line.
TEST(MacroEventLinesTest, LayoutOfAFrameWithoutVisibleCandlesIsEmpty) {
  FootprintLayout layout;
  layout.ColumnPitch = 10;
  layout.Width = 500;
  const OverlayProjection empty(CandleList::Empty(), layout, 60);
  EXPECT_TRUE(MacroEventLines::Layout({EventAt(0)}, empty, 600).empty());
}

TEST(MacroEventLinesTest, EventAtHitsMarkersWithinFourPixelsInTheLabelBand) {
  // The markers are 6 px apart, so their hit areas of 4 px to each side overlap between 102 and
  // 104.
  const std::vector<MacroLine> lines = {{100, EventAt(1, "a"), "USD 00:00"},
                                        {106, EventAt(2, "b"), "USD 00:00"}};
  struct Case {
    double x;
    double y;
    const char* expected;  // null: no hit
  };
  // At x = 104 the second marker is nearer (2 px against 4), yet the first in the list wins. The
  // limits themselves hit: 4 px sideways, and 0 and 18 in height.
  for (const Case& c :
       {Case{104, 5, "a"}, Case{96, 18, "a"}, Case{95.99, 5, nullptr}, Case{110, 0, "b"},
        Case{110.01, 0, nullptr}, Case{100, 19, nullptr}, Case{100, 18.01, nullptr}}) {
    const std::optional<MacroEvent> hit = MacroEventLines::EventAt(lines, c.x, c.y);
    if (c.expected == nullptr) {
      EXPECT_FALSE(hit) << c.x << "," << c.y;
    } else {
      ASSERT_TRUE(hit) << c.x << "," << c.y;
      EXPECT_EQ(hit->Title, c.expected) << c.x << "," << c.y;
    }
  }
  EXPECT_FALSE(MacroEventLines::EventAt({}, 100, 5));
}

TEST(MacroEventLinesTest, TooltipNamesTheEventWithItsSpanishDateAndFigures) {
  const QTimeZone madrid("Europe/Madrid");
  const double time =
      QDateTime(QDate(2026, 12, 18), QTime(14, 30), madrid).toMSecsSinceEpoch() / 1000.0;
  // The previous figure stays unset, so the tooltip must show a dash in its place.
  MacroEvent event{.Title = "Non-Farm Employment Change",
                   .Currency = "USD",
                   .Time = time,
                   .Impact = "High",
                   .Forecast = "180K"};
  // Qt counts weekdays from Monday = 1, so 5 is the Friday this date falls on. The short name
  // comes from Qt because its spelling depends on the locale data.
  const std::string weekday =
      QLocale(QLocale::Spanish, QLocale::Spain).dayName(5, QLocale::ShortFormat).toStdString();
  EXPECT_EQ(MacroEventLines::TooltipOf(event, madrid),
            "USD · High\nNon-Farm Employment Change\n" + weekday +
                " 18/12 14:30\nPrevisión: 180K · Anterior: —");
  EXPECT_EQ(MacroEventLines::LabelOf(event, madrid), "USD 14:30");
  // Madrid is one hour ahead of UTC in December, so 14:30 there is 13:30 here.
  EXPECT_EQ(MacroEventLines::LabelOf(event, QTimeZone::utc()), "USD 13:30");
}

}  // namespace
}  // namespace vc::core
