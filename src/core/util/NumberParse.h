#pragma once

#include <optional>
#include <string_view>

namespace vc::core {

// Reads a floating-point number written without regard to any locale, as brokers and files
// write them: surrounding blanks, a leading sign, a decimal point and an exponent allowed; no
// thousands separators. None for anything else.
std::optional<double> ParseInvariantDouble(std::string_view text);

}  // namespace vc::core
