#pragma once

#include <string>
#include <string_view>

// Number texts in the user's current locale (QLocale()), built from the invariant texts of
// NumberFormat: the same digits, with the locale's decimal point and minus sign, no grouping.
namespace vc::core::LocaleNumber {

// An invariant number text with the current locale's decimal point and leading minus sign.
std::string Localize(std::string_view invariant_text);

// NumberFormat::General in the current locale ("5012,25" under es_ES).
std::string General(double value);

}  // namespace vc::core::LocaleNumber
