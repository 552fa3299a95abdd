#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Calendar days and their "yyyyMMdd" stamps, as tick tape file names and option expiries write
// them.
namespace vc::core {

using CalendarDate = std::chrono::year_month_day;

// Exactly eight digits forming a valid date of the years 1 to 9999; anything else is none.
std::optional<CalendarDate> ParseDayStamp(std::string_view text);
// "20250314".
std::string DayStamp(CalendarDate date);

// Exactly "yyyy-MM-dd" forming a valid date of the years 1 to 9999; anything else is none.
std::optional<CalendarDate> ParseIsoDay(std::string_view text);
// "2025-03-14".
std::string IsoDay(CalendarDate date);

}  // namespace vc::core
