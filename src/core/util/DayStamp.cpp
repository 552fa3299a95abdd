/*
 * Converts calendar days to and from fixed-width digit text. The eight-digit form does the real
 * work: the dashed form is cut down to it for parsing and built from it for writing, so both
 * accept the same dates.
 */
#include "core/util/DayStamp.h"

namespace vc::core {
namespace {

// Fills from the right, so 3 with width 2 gives "03". The width must not exceed 8, and digits that
// do not fit are dropped.
void AppendDigits(std::string& text, unsigned value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.append(digits, static_cast<size_t>(width));
}

}  // namespace

std::optional<CalendarDate> ParseDayStamp(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  unsigned digits[8];
  for (size_t i = 0; i < 8; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits[i] = static_cast<unsigned>(text[i] - '0');
  }
  const int year =
      static_cast<int>(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3]);
  const unsigned month = digits[4] * 10 + digits[5];
  const unsigned day = digits[6] * 10 + digits[7];
  const CalendarDate date{std::chrono::year(year), std::chrono::month(month),
                          std::chrono::day(day)};
  // ok() refuses days such as 20250230, but chrono has a year 0, hence the separate test.
  if (year < 1 || !date.ok()) return std::nullopt;
  return date;
}

std::string DayStamp(CalendarDate date) {
  std::string text;
  text.reserve(8);
  AppendDigits(text, static_cast<unsigned>(static_cast<int>(date.year())), 4);
  AppendDigits(text, static_cast<unsigned>(date.month()), 2);
  AppendDigits(text, static_cast<unsigned>(date.day()), 2);
  return text;
}

std::optional<CalendarDate> ParseIsoDay(std::string_view text) {
  // Only length and dashes are checked here; ParseDayStamp refuses non-digits.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::string digits;
  digits.reserve(8);
  digits.append(text.substr(0, 4)).append(text.substr(5, 2)).append(text.substr(8, 2));
  return ParseDayStamp(digits);
}

std::string IsoDay(CalendarDate date) {
  const std::string stamp = DayStamp(date);
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2);
}

}  // namespace vc::core
