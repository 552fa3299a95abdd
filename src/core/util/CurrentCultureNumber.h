#pragma once

#include <string>
#include <string_view>

namespace vc::core::NumberFormat {

// A custom pattern ("0.##", "0.0#") written with the user's regional settings: the current
// locale's decimal separator, group separator and minus sign in place of the invariant ones.
// The digits and the rounding are those of Custom.
std::string CurrentCulture(double value, std::string_view pattern);

}  // namespace vc::core::NumberFormat
