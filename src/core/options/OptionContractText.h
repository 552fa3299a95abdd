#pragma once

#include <optional>
#include <string_view>

#include "core/options/OptionRight.h"
#include "core/util/DayStamp.h"

// The broker's contract texts of an option, read the same whatever the user's locale.
namespace vc::core::OptionContractText {

// The date that stands for an expiry the broker's text did not give (1 January of the year 1).
inline constexpr CalendarDate EarliestDate{std::chrono::year(1), std::chrono::January,
                                           std::chrono::day(1)};

// "C"/"CALL" and "P"/"PUT" in any case, blanks around allowed. On failure right is Call.
bool TryParseRight(std::optional<std::string_view> text, OptionRight& right);

// The first eight characters as "yyyyMMdd"; what follows them (a time of day) is ignored. On
// failure date is EarliestDate.
bool TryParseExpiry(std::optional<std::string_view> text, CalendarDate& date);

// Shares per contract: the number when it reads as one above 0, else 100.
double ParseMultiplier(std::optional<std::string_view> text);

}  // namespace vc::core::OptionContractText
