/*
 * Checks that a date written as eight digits, padded with zeros, reads back as the same date from
 * year 1 to year 9999, and that other text gives nullopt.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "core/util/DayStamp.h"

namespace vc::core {
namespace {

using namespace std::chrono;

TEST(DayStampTest, EightDigitsOfARealDayReadBackAsTheyWereWritten) {
  for (const CalendarDate date :
       {CalendarDate{2025y, March, 14d}, CalendarDate{2024y, February, 29d},
        CalendarDate{1y, January, 1d}, CalendarDate{9999y, December, 31d}}) {
    const std::string stamp = DayStamp(date);
    EXPECT_EQ(ParseDayStamp(stamp), date) << stamp;
  }
  EXPECT_EQ(DayStamp(CalendarDate{2025y, March, 4d}), "20250304");
}

TEST(DayStampTest, AnythingButARealDayInEightDigitsIsNone) {
  // Besides wrong lengths and stray characters, the list has eight-digit texts that name no real
  // day: 30 February, month 13, day 0, year 0 and 29 February in 2023, which is no leap year.
  for (const char* text : {"", "2025031", "202503140", "2025-3-1", "2025031a", " 20250314",
                           "20250230", "20251301", "20250300", "00000101", "20230229"}) {
    EXPECT_EQ(ParseDayStamp(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace vc::core
