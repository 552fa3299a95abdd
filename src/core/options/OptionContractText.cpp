/*
 * Reads an option's right, expiry and multiplier from text without throwing on text that does not
 * fit: each method falls back to a fixed value.
 */
#include "core/options/OptionContractText.h"

#include <cmath>

#include "core/util/NumberParse.h"
#include "core/util/Utf8.h"

namespace vc::core {

bool OptionContractText::TryParseRight(std::optional<std::string_view> text, OptionRight& right) {
  // Set before the first check, so no failing path leaves the caller's old value in place.
  right = OptionRight::Call;
  if (!text || IsBlank(*text)) return false;
  const std::string upper = ToUpperInvariant(TrimWhiteSpace(*text));
  if (upper == "C" || upper == "CALL") return true;
  if (upper == "P" || upper == "PUT") {
    right = OptionRight::Put;
    return true;
  }
  return false;
}

bool OptionContractText::TryParseExpiry(std::optional<std::string_view> text, CalendarDate& date) {
  date = EarliestDate;
  if (!text || text->size() < 8) return false;
  // "20251219 15:00" reads as 19 December 2025.
  const std::optional<CalendarDate> parsed = ParseDayStamp(text->substr(0, 8));
  if (!parsed) return false;
  date = *parsed;
  return true;
}

double OptionContractText::ParseMultiplier(std::optional<std::string_view> text) {
  constexpr double kDefault = 100;
  if (!text) return kDefault;
  // "10" gives 10, while "0", "-5" and unreadable text give 100.
  const std::optional<double> value = ParseInvariantDouble(*text);
  // An infinite count of shares would poison every amount computed from it.
  return value && std::isfinite(*value) && *value > 0 ? *value : kDefault;
}

}  // namespace vc::core
