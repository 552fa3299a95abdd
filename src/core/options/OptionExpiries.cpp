/*
 * Turns raw expiry codes into the sorted list of expirations still to come, and gives each choice
 * its label, equality and printed form.
 */
#include "core/options/OptionExpiries.h"

#include <algorithm>
#include <unordered_set>

#include "core/options/OptionContractText.h"
#include "core/util/RecordText.h"

namespace vc::core {
namespace {

// Keeps only the last two digits and pads with a zero: 7 becomes "07".
void AppendTwoDigits(std::string& text, unsigned value) {
  text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
}

}  // namespace

// 19 December 2025, two days ahead, reads "19/12/25 · 2 d".
std::string ExpiryChoice::Label() const {
  std::string text;
  AppendTwoDigits(text, static_cast<unsigned>(Date.day()));
  text += '/';
  AppendTwoDigits(text, static_cast<unsigned>(Date.month()));
  text += '/';
  AppendTwoDigits(text, static_cast<unsigned>(static_cast<int>(Date.year()) % 100));
  return text + " \u00B7 " + std::to_string(DaysToExpiry) + " d";
}

bool ExpiryChoice::operator==(const ExpiryChoice& other) const {
  return Code == other.Code && Date == other.Date && DaysToExpiry == other.DaysToExpiry;
}

std::string ToString(const ExpiryChoice& choice) {
  return RecordText("ExpiryChoice")
      .Field("Code", choice.Code)
      .Field("Date", DayStamp(choice.Date))
      .Field("DaysToExpiry", choice.DaysToExpiry)
      .Str();
}

std::vector<ExpiryChoice> OptionExpiries::Upcoming(std::span<const std::string> codes,
                                                   CalendarDate today) {
  std::vector<ExpiryChoice> choices;
  std::unordered_set<std::string> seen;
  for (const std::string& code : codes) {
    CalendarDate date;
    // The length is checked here because TryParseExpiry ignores what follows the eighth character;
    // a code with a time of day would otherwise pass and escape the duplicate test, which compares
    // whole codes.
    if (code.size() != 8 || !OptionContractText::TryParseExpiry(code, date)) continue;
    const auto days = (std::chrono::sys_days(date) - std::chrono::sys_days(today)).count();
    // An expiry today has 0 days and stays; a past one is dropped before its code is recorded.
    if (days < 0 || !seen.insert(code).second) continue;
    choices.push_back({code, date, static_cast<int32_t>(days)});
  }
  std::ranges::stable_sort(
      choices, {}, [](const ExpiryChoice& choice) { return std::chrono::sys_days(choice.Date); });
  return choices;
}

}  // namespace vc::core
