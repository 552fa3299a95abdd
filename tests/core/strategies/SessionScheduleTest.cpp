/*
 * Checks how a text of trading hours becomes a sorted list of windows, and how an instant is read
 * on the Madrid clock and held against those windows. The first two tests work on plain minutes of
 * the day, from 0 at midnight to 1440 at the end. The last one starts from UTC milliseconds, so
 * the offset of the season and the fallback to the default hours come into play.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/strategies/MadridSession.h"
#include "core/strategies/SessionSchedule.h"

namespace vc::core {
namespace {

TEST(SessionScheduleTest, ValidTextsParseIntoTheirCanonicalForm) {
  struct Case {
    std::string text;
    std::optional<std::string> canonical;  // none: not valid
  };
  const Case cases[] = {
      {"8:00-21:00", "8:00-21:00"},
      {"0-24", "0:00-24:00"},
      {"8:00-14:00;14:00-21:00", "8:00-14:00, 14:00-21:00"},
      {"9-17;8-9", "8:00-9:00, 9:00-17:00"},
      {"8 - 14 , , 15:30-21", "8:00-14:00, 15:30-21:00"},
      {"8:5-9", "8:05-9:00"},
      {"8:00-14:30, 14:00-21:00", std::nullopt},  // overlapping
      {"24:00-24:00", std::nullopt},
      {"21:00-8:00", std::nullopt},
      {"17:00-9:00", std::nullopt},
      {"+8:00-14:00", std::nullopt},
      {"8:60-9:00", std::nullopt},
      {"8:00:00-9:00", std::nullopt},
      {"8:00-24:01", std::nullopt},
      {"8:00-", std::nullopt},
      {"a-b", std::nullopt},
      {",;", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"99999999999-1", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto schedule = SessionSchedule::TryParse(c.text);
    // The assert ends the test on a mismatch, so canonical is dereferenced below just when it
    // holds a value.
    ASSERT_EQ(schedule.has_value(), c.canonical.has_value()) << c.text;
    if (schedule) {
      EXPECT_EQ(SessionSchedule::Format(*schedule), *c.canonical) << c.text;
    }
  }
  EXPECT_EQ(SessionSchedule::Clock(5), "0:05");
  EXPECT_EQ(SessionSchedule::Clock(1440), "24:00");
}

TEST(SessionScheduleTest, AWindowIsOpenFromItsStartUpToItsEnd) {
  const auto day = *SessionSchedule::TryParse(SessionSchedule::Default);
  EXPECT_TRUE(SessionSchedule::IsOpen(day, 8 * 60));
  EXPECT_TRUE(SessionSchedule::IsOpen(day, 20 * 60 + 59));
  EXPECT_FALSE(SessionSchedule::IsOpen(day, 21 * 60));
  EXPECT_FALSE(SessionSchedule::IsOpen(day, 7 * 60 + 59));
  const auto all_day = *SessionSchedule::TryParse("0-24");
  EXPECT_TRUE(SessionSchedule::IsOpen(all_day, 0));
  // 1439 is 23:59, the last minute of the day; the end of the window, 1440, is not part of it.
  EXPECT_TRUE(SessionSchedule::IsOpen(all_day, 1439));
}

// 07:30 UTC on a summer and a winter day.
constexpr int64_t kSummer730Utc = 1'752'564'600'000;  // 2025-07-15
constexpr int64_t kWinter730Utc = 1'736'926'200'000;  // 2025-01-15

TEST(MadridSessionTest, InstantsReadOnTheMadridClockOfTheirSeason) {
  MadridSession madrid;
  // Madrid is two hours ahead of UTC in July and one in January, so 07:30 UTC reads 9:30 and 8:30.
  EXPECT_EQ(madrid.MinuteOfDay(kSummer730Utc), 9 * 60 + 30);
  EXPECT_EQ(madrid.MinuteOfDay(kWinter730Utc), 8 * 60 + 30);
  EXPECT_EQ(madrid.Day(kWinter730Utc), 20103);  // 2025-01-15
  // 23:30 UTC in winter is already the next day in Madrid.
  EXPECT_EQ(madrid.Day(kWinter730Utc + 16 * 3'600'000), 20104);

  AutoStrategySettings settings;
  settings.Sessions = "9:00-9:30";
  EXPECT_TRUE(madrid.IsOpen(settings, kSummer730Utc - 1));  // 9:29:59.999
  EXPECT_FALSE(madrid.IsOpen(settings, kSummer730Utc));
  // In January the same UTC time reads 8:30, half an hour before the window opens.
  EXPECT_FALSE(madrid.IsOpen(settings, kWinter730Utc));
  settings.Sessions = "no vale";  // the default hours, 8:00 to 21:00
  EXPECT_TRUE(madrid.IsOpen(settings, kWinter730Utc));
}

}  // namespace
}  // namespace vc::core
