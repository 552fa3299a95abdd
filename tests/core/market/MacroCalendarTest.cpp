/*
 * Checks the macro calendar from the feed's JSON to the texts and colours shown for an event.
 * Parse turns the feed into sorted events, Filter and UpcomingOrEarlierToday choose which of them
 * to show, and Explain, ResultColor and ForecastText describe a single event. The time zone and
 * the current moment are passed in where a result depends on the day, so those tests do not rely
 * on the machine's clock.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <random>
#include <string>
#include <vector>

#include "core/market/MacroCalendar.h"
#include "core/market/MacroImpact.h"
#include "support/TimeZoneGuard.h"

namespace vc::core {

// These overloads have to stand in vc::core and outside the unnamed namespace: googletest finds
// them through the namespace of the argument type, and uses them to print the values of a failed
// comparison.
void PrintTo(const MacroEvent& event, std::ostream* out) { *out << ToString(event); }
void PrintTo(const MacroExplanation& explanation, std::ostream* out) {
  *out << ToString(explanation);
}

namespace {

const QTimeZone kMadrid("Europe/Madrid");

// Seconds since the epoch for a wall clock time in March 2026. Dividing by 1000.0 keeps fractions.
// The days used, 9 to 11, lie before the change to summer time, so Madrid is one hour ahead of
// UTC.
double MadridTime(int day, int hour, int minute) {
  return QDateTime(QDate(2026, 3, day), QTime(hour, minute), kMadrid).toMSecsSinceEpoch() / 1000.0;
}

// Currency and impact are fixed, as the tests that use this differ only in time and title.
MacroEvent EventAt(double time, std::string title = "CPI m/m") {
  return {.Title = std::move(title), .Currency = "USD", .Time = time, .Impact = "High"};
}

std::vector<std::string> TitlesOf(const std::vector<MacroEvent>& events) {
  std::vector<std::string> titles;
  for (const MacroEvent& event : events) titles.push_back(event.Title);
  return titles;
}

TEST(MacroCalendarTest, ParseKeepsRelevantCurrenciesSortedByTimeInTheFeedsOrder) {
  // GBP, JPY and the lower-case usd are dropped, as are the events with a bad or missing date and
  // the elements that are not objects. One bad element does not spoil the rest.
  const std::vector<MacroEvent> events = MacroCalendar::Parse(R"([
    {"title":"Later","country":"USD","date":"2026-12-18T10:00:00-05:00","impact":"High",
     "forecast":"180K","previous":"150K","actual":"999K"},
    {"title":"Pound","country":"GBP","date":"2026-12-18T08:00:00-05:00","impact":"High"},
    {"title":"Yen","country":"JPY","date":"2026-12-18T08:00:00-05:00","impact":"High"},
    {"title":"Lower case","country":"usd","date":"2026-12-18T08:00:00-05:00","impact":"High"},
    {"title":"First at 8:30","country":"EUR","date":"2026-12-18T14:30:00+01:00","impact":""},
    {"title":"Second at 8:30","country":"USD","date":"2026-12-18T08:30:00-05:00",
     "impact":"Medium","previous":"0.2%"},
    {"title":"Bad date","country":"USD","date":"18/12/2026 nonsense","impact":"High"},
    {"title":"No date","country":"USD","impact":"High"},
    "not an object", 42, null, ["USD"]
  ])");
  // 14:30+01:00 and 08:30-05:00 are the same instant, 13:30 UTC. The tie keeps the feed's order,
  // and Later moves from first to last.
  ASSERT_EQ(TitlesOf(events),
            (std::vector<std::string>{"First at 8:30", "Second at 8:30", "Later"}));
  const double half_past_eight =
      QDateTime(QDate(2026, 12, 18), QTime(13, 30), QTimeZone::utc()).toMSecsSinceEpoch() / 1000.0;
  // The empty impact is stored as Low.
  EXPECT_EQ(
      events[0],
      (MacroEvent{
          .Title = "First at 8:30", .Currency = "EUR", .Time = half_past_eight, .Impact = "Low"}));
  EXPECT_EQ(events[1].Time, half_past_eight);
  EXPECT_EQ(events[1].Forecast, "");
  EXPECT_EQ(MacroCalendar::ForecastText(events[1]), "— / 0.2%");
  // 10:00-05:00 is 15:00 UTC, 90 minutes or 5400 s after the others. The feed's "actual" figure
  // has no place in the expected event.
  EXPECT_EQ(events[2], (MacroEvent{.Title = "Later",
                                   .Currency = "USD",
                                   .Time = half_past_eight + 5400,
                                   .Impact = "High",
                                   .Forecast = "180K",
                                   .Previous = "150K"}));
}

// The guard sets the process time zone, since a date without an offset is read as local time and
// would otherwise depend on the machine.
TEST(MacroCalendarTest, ParseReadsOnlyStringsAndDatesWithoutOffsetAsLocalTime) {
  // In Madrid time 10:15 is 09:15 UTC in winter.
  const test::TimeZoneGuard madrid("Europe/Madrid");
  // The title, impact, forecast and previous values are not strings and count as missing, but the
  // event survives. The number 1e400 is beyond the range of a double and must not make the whole
  // parse fail.
  const std::vector<MacroEvent> events = MacroCalendar::Parse(
      R"([{"title":7,"country":"USD","date":"2026-01-15T10:15:00.250","impact":true,)"
      R"("forecast":null,"previous":1e400}])");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (MacroEvent{.Title = "",
                                   .Currency = "USD",
                                   .Time = 1768468500.25,
                                   .Impact = "Low",
                                   .Forecast = "",
                                   .Previous = ""}));
}

TEST(MacroCalendarTest, ParseRefusesTextThatIsNotJsonAndIgnoresOtherRoots) {
  // Besides empty and cut-off text, a trailing comma, an HTML error page and a comment after the
  // array are refused, so the JSON is read strictly.
  for (const char* text : {"", "[", "[1,]", "<html>Service unavailable</html>", "[] // note"}) {
    EXPECT_THROW(MacroCalendar::Parse(text), JsonError) << text;
  }
  // These are valid JSON, so there is no error, but without an array at the root there are no
  // events.
  for (const char* text : {"{}", R"({"events":[]})", "null", "\"USD\"", "12"}) {
    EXPECT_TRUE(MacroCalendar::Parse(text).empty()) << text;
  }
}

TEST(MacroCalendarTest, ParseSurvivesArbitraryBytes) {
  const std::string sample =
      R"([{"title":"Core CPI m/m","country":"USD","date":"2026-12-18T08:30:00-05:00",)"
      R"("impact":"High","forecast":"0.3%","previous":"0.2%"}])";
  // The fixed seed gives the same byte changes on each run, so a failure can be repeated.
  std::mt19937 random(20260318);
  for (int round = 0; round < 2000; ++round) {
    std::string text = sample;
    // One to eight bytes are replaced. Positions may repeat, and the length of the text never
    // changes.
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      text[random() % text.size()] = static_cast<char>(random() % 256);
    }
    try {
      for (const MacroEvent& event : MacroCalendar::Parse(text)) {
        // Events that survive the damage go through the text functions as well, with whatever
        // titles and figures they now hold. JsonError is the only exception let through; another
        // type fails the test.
        MacroCalendar::Explain(event);
        MacroCalendar::ResultColor(event);
      }
    } catch (const JsonError&) {
    }
  }
}

TEST(MacroCalendarTest, FilterKeepsHighImpactAndUnitedStatesEventsOnRequest) {
  const std::vector<MacroEvent> events = {
      {.Title = "a", .Currency = "USD", .Impact = "High"},
      {.Title = "b", .Currency = "EUR", .Impact = "High"},
      {.Title = "c", .Currency = "USD", .Impact = "Medium"},
      {.Title = "d", .Currency = "EUR", .Impact = "high"},
  };
  EXPECT_EQ(TitlesOf(MacroCalendar::Filter(events, false, false)),
            (std::vector<std::string>{"a", "b", "c", "d"}));
  // Event d is left out because its impact is spelled "high": the comparison is exact.
  EXPECT_EQ(TitlesOf(MacroCalendar::Filter(events, true, false)),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(TitlesOf(MacroCalendar::Filter(events, false, true)),
            (std::vector<std::string>{"a", "c"}));
  // The two switches combine, so an event has to pass both.
  EXPECT_EQ(TitlesOf(MacroCalendar::Filter(events, true, true)), (std::vector<std::string>{"a"}));
}

TEST(MacroCalendarTest, EarlierEventsOfTodayComeFirstAndUpcomingOnesAreCounted) {
  const std::vector<MacroEvent> events = {
      EventAt(MadridTime(9, 23, 0), "yesterday"), EventAt(MadridTime(10, 8, 30), "08:30"),
      EventAt(MadridTime(10, 9, 0), "09:00"),     EventAt(MadridTime(10, 14, 30), "14:30"),
      EventAt(MadridTime(10, 16, 0), "16:00"),    EventAt(MadridTime(11, 8, 30), "tomorrow"),
  };
  const double ten = MadridTime(10, 10, 0);
  // The limit of 2 counts upcoming events only: 14:30 and 16:00 use it up and tomorrow's event is
  // cut, while the two earlier ones come on top. Yesterday's 23:00 is not part of today.
  EXPECT_EQ(TitlesOf(MacroCalendar::UpcomingOrEarlierToday(events, ten, true, kMadrid, 2)),
            (std::vector<std::string>{"08:30", "09:00", "14:30", "16:00"}));
  EXPECT_EQ(TitlesOf(MacroCalendar::UpcomingOrEarlierToday(events, ten, false, kMadrid, 2)),
            (std::vector<std::string>{"14:30", "16:00"}));
  // A limit of 0 still leaves the earlier events of today.
  EXPECT_EQ(TitlesOf(MacroCalendar::UpcomingOrEarlierToday(events, ten, true, kMadrid, 0)),
            (std::vector<std::string>{"08:30", "09:00"}));
  // An event at the very moment is upcoming.
  EXPECT_EQ(TitlesOf(MacroCalendar::UpcomingOrEarlierToday(events, MadridTime(10, 14, 30), false,
                                                           kMadrid, 1)),
            (std::vector<std::string>{"14:30"}));
  // Five past midnight the next day, yesterday's 08:30 is gone.
  EXPECT_EQ(TitlesOf(MacroCalendar::UpcomingOrEarlierToday(events, MadridTime(11, 0, 5), true,
                                                           kMadrid, 12)),
            (std::vector<std::string>{"tomorrow"}));
}

TEST(MacroCalendarTest, LocalDateKeepsWholeMillisecondsOfTheInstant) {
  const double midnight = MadridTime(10, 0, 0);
  EXPECT_EQ(MacroCalendar::LocalDate(midnight, kMadrid), QDate(2026, 3, 10));
  // 0.9 ms after midnight is still the same day, as expected.
  EXPECT_EQ(MacroCalendar::LocalDate(midnight + 0.0009, kMadrid), QDate(2026, 3, 10));
  // A tenth of a millisecond before midnight belongs to the day before. Rounding to the nearest
  // millisecond would give midnight and the wrong date, so the time has to be rounded down.
  EXPECT_EQ(MacroCalendar::LocalDate(midnight - 0.0001, kMadrid), QDate(2026, 3, 9));
  // NaN has no date; it is treated as time 0, the epoch.
  EXPECT_EQ(MacroCalendar::LocalDate(std::nan(""), QTimeZone::utc()), QDate(1970, 1, 1));
}

TEST(MacroCalendarTest, ParseNumericReadsTheLeadingNumberWithItsScale) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // The suffixes K, M and B scale by thousand, million and billion in either case, and commas,
  // outer spaces and a percent sign are skipped. The percent sign does not divide by 100. A
  // leading "<", a second point, text without a digit and digits other than 0 to 9 give no number.
  for (const Case& c : {
           Case{"180K", 180000},
           Case{"-0.2%", -0.2},
           Case{"1,234.5", 1234.5},
           Case{"2.5B", 2.5e9},
           Case{" 3.1m ", 3.1e6},
           Case{"+4.1 %", 4.1},
           Case{"1.", 1},
           Case{".5", 0.5},
           Case{"<0.5%", std::nullopt},
           Case{"n/a", std::nullopt},
           Case{"", std::nullopt},
           Case{"1.2.3", std::nullopt},
           Case{".", std::nullopt},
           Case{",", std::nullopt},
           Case{"-", std::nullopt},
           Case{"١٢K", std::nullopt},
       }) {
    EXPECT_EQ(MacroCalendar::ParseNumeric(c.text), c.expected) << c.text;
  }
}

TEST(MacroCalendarTest, ExplainTakesTheFirstMatchingRowThenTheImpactsText) {
  // The cases point at rows by position, so a row inserted into the table shifts the indices used
  // here.
  const auto& rows = MacroCalendar::Knowledge();
  struct Case {
    const char* title;
    const char* impact;
    std::string_view text;
    bool directional;
    int sign;
  };
  // Row order matters: the ADP title also contains the whole text of the next title, and "Core CPI
  // m/m" contains "CPI", so the more specific rows stand first. Case is ignored in titles. Titles
  // without a row get the text for their impact, and an unknown impact gets the one for Low.
  for (const Case& c : {
           Case{"ADP Non-Farm Employment Change", "High", rows[0].Text, true, 1},
           Case{"Non-Farm Employment Change", "High", rows[1].Text, true, 1},
           Case{"NON-FARM EMPLOYMENT CHANGE", "High", rows[1].Text, true, 1},
           Case{"Unemployment Rate", "High", rows[2].Text, true, -1},
           Case{"Core CPI m/m", "High", rows[5].Text, true, -1},
           Case{"CPI y/y", "High", rows[6].Text, true, -1},
           Case{"Core PCE Price Index m/m", "High", rows[8].Text, true, -1},
           Case{"FOMC Statement", "High", rows[18].Text, false, 0},
           Case{"Bank Holiday", "Holiday", MacroCalendar::GenericExplanation(MacroImpact::Holiday),
                false, 0},
           Case{"Crude Oil Inventories", "Medium",
                MacroCalendar::GenericExplanation(MacroImpact::Medium), false, 0},
           Case{"Something", "Non-Economic", MacroCalendar::GenericExplanation(MacroImpact::Low),
                false, 0},
       }) {
    const MacroEvent event{.Title = c.title, .Impact = c.impact};
    EXPECT_EQ(MacroCalendar::Explain(event),
              (MacroExplanation{std::string(c.text), c.directional, c.sign}))
        << c.title;
  }
  EXPECT_TRUE(MacroCalendar::GenericExplanation(MacroImpact::Holiday).starts_with("Festivo"));
}

TEST(MacroCalendarTest, ResultColorComparesTheForecastWithThePreviousFigure) {
  struct Case {
    const char* title;
    const char* forecast;
    const char* previous;
    std::optional<std::string_view> expected;
  };
  // The sign of the matching row decides what counts as good. Unemployment has -1, so 4.1% after
  // 4.2% is green and 4.3% is red; for employment with +1, a rise from 150K to 180K is green.
  // Equal figures, a missing figure or a row without direction give no colour.
  for (const Case& c : {
           Case{"Unemployment Rate", "4.1%", "4.2%", "#3fb950"},
           Case{"Unemployment Rate", "4.3%", "4.2%", "#f85149"},
           Case{"Unemployment Rate", "4.2%", "4.2%", std::nullopt},
           Case{"Non-Farm Employment Change", "180K", "150K", "#3fb950"},
           Case{"Non-Farm Employment Change", "", "150K", std::nullopt},
           Case{"FOMC Statement", "1", "2", std::nullopt},
       }) {
    const MacroEvent event{.Title = c.title, .Forecast = c.forecast, .Previous = c.previous};
    EXPECT_EQ(MacroCalendar::ResultColor(event), c.expected) << c.title << " " << c.forecast;
  }
}

TEST(MacroCalendarTest, ForecastTextShowsADashForMissingFigures) {
  struct Case {
    const char* forecast;
    const char* previous;
    const char* expected;
  };
  // A single missing figure becomes a dash next to the other one. When both are missing, or the
  // forecast is itself a dash, one dash stands for the pair.
  for (const Case& c : {Case{"180K", "150K", "180K / 150K"}, Case{"", "0.2%", "— / 0.2%"},
                        Case{"0.3%", "", "0.3% / —"}, Case{"", "", "—"}, Case{"—", "", "—"}}) {
    EXPECT_EQ(MacroCalendar::ForecastText({.Forecast = c.forecast, .Previous = c.previous}),
              c.expected);
  }
}

TEST(MacroCalendarTest, ImpactColours) {
  EXPECT_EQ(MacroImpact::ColorOf("High"), "#f85149");
  EXPECT_EQ(MacroImpact::ColorOf("Medium"), "#d29922");
  EXPECT_EQ(MacroImpact::ColorOf("Holiday"), "#58a6ff");
  EXPECT_EQ(MacroImpact::ColorOf("Low"), "#8b949e");
  // Impact names are matched by exact case, so "high" gets the colour of Low.
  EXPECT_EQ(MacroImpact::ColorOf("high"), "#8b949e");
}

}  // namespace
}  // namespace vc::core
