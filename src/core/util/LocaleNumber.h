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

// The percent sign after a number text of the current locale: directly in English and the East
// Asian languages, after a non-breaking space elsewhere ("75 %").
std::string WithPercentSign(std::string_view number);
// "P<decimals>" in the current locale: the fraction times 100 with grouped fixed decimals and the
// percent sign ("66,7 %" under es_ES).
std::string Percent(double fraction, int decimals);

}  // namespace vc::core::LocaleNumber
