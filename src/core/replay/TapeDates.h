#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The UTC calendar days of tick tape files and their "yyyyMMdd" stamps.
namespace vc::core {

using CalendarDate = std::chrono::year_month_day;

// Exactly eight digits forming a valid date of the years 1 to 9999; anything else is none.
std::optional<CalendarDate> ParseDayStamp(std::string_view text);
// "20250314".
std::string DayStamp(CalendarDate date);
// Milliseconds since the Unix epoch of 00:00 UTC of the date.
int64_t DayStartUnixMilliseconds(CalendarDate date);
// The UTC date of a time in whole seconds since the Unix epoch.
CalendarDate UtcDateOfSeconds(int64_t seconds);

}  // namespace vc::core
