/*
 * Checks how a broker's trading hours text and zone text become intervals of Unix seconds. Parse
 * finds the zone first-hand from its text, reads each session's wall times in it and keeps the
 * sessions that make sense; with no zone or no session it gives nothing. FindZone and ToUtc, the
 * steps for zones and for single times, are also tested alone. The zone tests rely on the system's
 * time zone database.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/market/TradingSessions.h"

namespace vc::core {
namespace {

using Session = TradingSessions::Session;

// Unix seconds of Chicago and Madrid wall times, worked out with Python's zoneinfo.
constexpr int64_t kJun10At1700Chicago = 1718056800;
constexpr int64_t kJun11At1700Chicago = 1718143200;
constexpr int64_t kJun12At1600Chicago = 1718226000;
constexpr int64_t kJun13At1700Chicago = 1718316000;
constexpr int64_t kJun14At1600Chicago = 1718398800;
constexpr int64_t kJul01At0930Chicago = 1719844200;
constexpr int64_t kJul01At1600Chicago = 1719867600;
// Summer time began in Chicago the day before, so these two are already five hours behind UTC.
constexpr int64_t kMar11At0830Chicago = 1710163800;
constexpr int64_t kMar11At1500Chicago = 1710187200;
// Madrid is two hours ahead of UTC in June, so 09:00 is 07:00 UTC.
constexpr int64_t kJun11At0900Madrid = 1718089200;
constexpr int64_t kJun11At1730Madrid = 1718119800;

// A failed parse becomes an empty list, so one comparison serves the rows with and without
// sessions. That a failure gives no object at all is checked in a separate test below.
std::vector<Session> SessionsOf(const std::string& hours, const std::string& zone) {
  const std::optional<TradingSessions> parsed = TradingSessions::Parse(hours, zone);
  return parsed ? parsed->Sessions() : std::vector<Session>{};
}

// The start belongs to the session and the end does not. This one lasts 23 hours, from 17:00 to
// 16:00 the next day.
TEST(TradingSessionsTest, ASessionEndingTheNextDayIsOpenFromItsStartUntilJustBeforeItsEnd) {
  const std::optional<TradingSessions> parsed =
      TradingSessions::Parse("20240611:1700-20240612:1600", "America/Chicago");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Sessions(), (std::vector<Session>{{kJun11At1700Chicago, kJun12At1600Chicago}}));
  EXPECT_EQ(parsed->ZoneName(), "America/Chicago");
  EXPECT_FALSE(parsed->IsOpen(kJun11At1700Chicago - 1));
  EXPECT_TRUE(parsed->IsOpen(kJun11At1700Chicago));
  EXPECT_TRUE(parsed->IsOpen(kJun12At1600Chicago - 1));
  EXPECT_FALSE(parsed->IsOpen(kJun12At1600Chicago));
}

// Each row: an hours text in Chicago time and the intervals it gives; everything that cannot be
// read is dropped on its own.
struct HoursCase {
  const char* Name;
  const char* Hours;
  std::vector<Session> Expected;
};

// Without an end date the end is on the start's own day, so 1700-1600 ends before it starts and is
// dropped, not carried past midnight. A wall time that the clock change skips drops its session
// too. Sessions are found inside other text, and a bad one does not affect its neighbours.
TEST(TradingSessionsTest, OnlyTheSessionsThatReadCleanlyAreKept) {
  const std::vector<HoursCase> cases = {
      {"closed day between two sessions",
       "20240610:1700-20240611:1600;20240612:CLOSED;20240613:1700-20240614:1600",
       {{kJun10At1700Chicago, kJun11At1700Chicago - 3600},
        {kJun13At1700Chicago, kJun14At1600Chicago}}},
      {"no end date, past midnight", "20240611:1700-1600", {}},
      {"no end date, same day", "20240701:0930-1600", {{kJul01At0930Chicago, kJul01At1600Chicago}}},
      {"the 31st of June",
       "20240631:0930-20240631:1600;20240701:0930-20240701:1600",
       {{kJul01At0930Chicago, kJul01At1600Chicago}}},
      {"start in the hour summer time skips",
       "20240310:0230-20240310:1600;20240311:0830-1500",
       {{kMar11At0830Chicago, kMar11At1500Chicago}}},
      {"end in the hour summer time skips", "20240309:1700-20240310:0230", {}},
      {"hour 24", "20240611:2400-20240612:0100", {}},
      {"minute 60", "20240611:1660-20240611:1700", {}},
      {"month 13", "20241301:0930-20241301:1600", {}},
      {"year zero", "00000101:0930-00000101:1600", {}},
      {"start equal to end", "20240701:0930-20240701:0930", {}},
      {"end before start", "20240701:1600-20240701:0930", {}},
      {"seven-digit date", "2024071:0930-1600", {}},
      {"three-digit time", "20240701:930-1600", {}},
      {"full-width digits", "２０２４０７０１:0930-1600", {}},
      {"separators only", ";;;:-,", {}},
      {"words", "CLOSED", {}},
      {"surrounded by other text",
       "x20240701:0930-1600y",
       {{kJul01At0930Chicago, kJul01At1600Chicago}}},
  };
  for (const HoursCase& c : cases) {
    EXPECT_EQ(SessionsOf(c.Hours, "America/Chicago"), c.Expected) << c.Name;
  }
}

// Text that holds a session which cannot be used gives the same result as blank text: no object,
// not one with an empty list.
TEST(TradingSessionsTest, NoReadableSessionOrBlankHoursGiveNone) {
  EXPECT_FALSE(TradingSessions::Parse("20240611:1700-1600", "America/Chicago"));
  for (const char* blank : {"", "   ", "\t\r\n"}) {
    EXPECT_FALSE(TradingSessions::Parse(blank, "America/Chicago")) << "[" << blank << "]";
  }
}

// Each row: a zone text as the broker writes it and the zone it is read in, or none.
struct ZoneCase {
  const char* Text;
  std::optional<std::string> Zone;
};

// The order of the candidates decides: in "Europe/Madrid (CST)" the part before the parentheses is
// a known zone, so the table's Chicago for CST is not reached. "Central Time (America/Denver)" has
// no known zone before them, so the name inside is used. Abbreviations match in any case.
TEST(TradingSessionsTest, TheZoneIsTheFirstCandidateTheSystemKnows) {
  const std::vector<ZoneCase> cases = {
      {"America/Chicago", "America/Chicago"},
      {"  Europe/Madrid  ", "Europe/Madrid"},
      // The whole text, the abbreviation, the name in parentheses, then the table's zone.
      {"CST (Central Standard Time)", "America/Chicago"},
      {"Europe/Madrid (CST)", "Europe/Madrid"},
      {"Central Time (America/Denver)", "America/Denver"},
      {"(America/Chicago)", "America/Chicago"},
      {"cst", "America/Chicago"},
      {"Cdt", "America/Chicago"},
      {"JST", "Asia/Tokyo"},
      {"PST", "America/Los_Angeles"},
      {"Mars/Olympus_Mons", std::nullopt},
      // Any text reads as a zone rule to the system's own parser; only database zones count.
      {"FOO", std::nullopt},
      {"XYZ5", std::nullopt},
      {"America/../Europe/Madrid", std::nullopt},
      {"../../../../etc/passwd", std::nullopt},
      {"/usr/share/zoneinfo/America/Chicago", std::nullopt},
      {"America//Chicago", std::nullopt},
      {"()", std::nullopt},
      {")CST(", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const ZoneCase& c : cases) {
    const std::optional<QTimeZone> zone = TradingSessions::FindZone(c.Text);
    // Comparing the id shows which candidate was chosen, as two zones may share the same offsets.
    const std::optional<std::string> id =
        zone ? std::optional<std::string>(zone->id().toStdString()) : std::nullopt;
    EXPECT_EQ(id, c.Zone) << "[" << c.Text << "]";
  }
}

TEST(TradingSessionsTest, HoursReadInAnAbbreviatedZoneOrAnUnknownOne) {
  const std::optional<TradingSessions> parsed =
      TradingSessions::Parse("20240611:0900-20240611:1730", "CET (Central European Time)");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->ZoneName(), "CET") << "the system's database knows CET itself";
  // CET in the database follows summer time, so in June it gives the same seconds as Madrid.
  EXPECT_EQ(parsed->Sessions(), (std::vector<Session>{{kJun11At0900Madrid, kJun11At1730Madrid}}));

  // Good hours are worth nothing without a zone, as their wall times cannot be placed in UTC.
  EXPECT_FALSE(TradingSessions::Parse("20240611:0900-20240611:1730", "Mars/Olympus_Mons"));
  EXPECT_FALSE(TradingSessions::Parse("20240611:0900-20240611:1730", ""));
}

// Several of the bad texts have the right length, such as " 2024070" and "09:3", so counting
// characters is not enough: each must be a digit. The date must exist as well: 29 February does in
// 2024 but not in 2023.
TEST(TradingSessionsTest, ToUtcReadsOnlyExactDigitsOfRealWallTimes) {
  const QTimeZone chicago("America/Chicago");
  EXPECT_EQ(TradingSessions::ToUtc("20240701", "0930", chicago), kJul01At0930Chicago);
  EXPECT_EQ(TradingSessions::ToUtc("20240310", "0230", chicago), std::nullopt);
  EXPECT_EQ(TradingSessions::ToUtc("20240229", "1200", chicago).has_value(), true);
  EXPECT_EQ(TradingSessions::ToUtc("20230229", "1200", chicago), std::nullopt);
  EXPECT_EQ(TradingSessions::ToUtc(" 2024070", "0930", chicago), std::nullopt);
  EXPECT_EQ(TradingSessions::ToUtc("20240701", "09:3", chicago), std::nullopt);
  EXPECT_EQ(TradingSessions::ToUtc("2024-7-1", "0930", chicago), std::nullopt);
  EXPECT_EQ(TradingSessions::ToUtc("202407011", "0930", chicago), std::nullopt);
}

}  // namespace
}  // namespace vc::core
