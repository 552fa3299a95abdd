#pragma once

#include <string>
#include <string_view>

class QLocale;

// Number texts in the user's current locale (QLocale()), built from the invariant texts of
// NumberFormat: the same digits and rounding, with the locale's decimal point, group separator
// and minus sign.
namespace vc::core::LocaleNumber {

// An invariant number text with the current locale's separators and minus sign.
std::string Localize(std::string_view invariant_text);
// The same with the separators and minus sign of the given locale.
std::string Localize(std::string_view invariant_text, const QLocale& locale);

// NumberFormat::General in the current locale ("5012,25" under es_ES).
std::string General(double value);

// A custom pattern ("0.##", "0.0#") of NumberFormat::Custom in the current locale.
std::string Custom(double value, std::string_view pattern);

}  // namespace vc::core::LocaleNumber
