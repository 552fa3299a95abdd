#pragma once

#include <string>
#include <string_view>

// Number texts in the invariant culture, with the runtime's rounding: standard formats round the
// exact binary value half away from zero; custom patterns first keep 15 significant digits.
namespace vc::core::NumberFormat {

// "F<decimals>": fixed decimals, no grouping ("-0.00" keeps the sign of a negative value).
std::string Fixed(double value, int decimals);

// "N<decimals>": fixed decimals with a comma grouping thousands.
std::string Number(double value, int decimals);

// Custom patterns such as "0.##", "#,##0.00", "+0.##;-0.##" or "0.################":
// digit placeholders 0 and #, one decimal point, grouping commas, up to three sections
// (positive; negative; zero), literal text (quoted or escaped with a backslash) and '%'.
std::string Custom(double value, std::string_view pattern);

// The default text of a double ("R"/"G"): the shortest text that reads back to the same value,
// in scientific form from an exponent of 15 up or of -5 down ("1E+16", "1E-05").
std::string General(double value);

// "P<decimals>": the fraction times 100 with grouped fixed decimals, a blank and "%" ("50.0 %").
std::string Percent(double fraction, int decimals);

// Whole numbers with a comma grouping thousands ("N0" of an integer).
std::string Grouped(long long value);

}  // namespace vc::core::NumberFormat
