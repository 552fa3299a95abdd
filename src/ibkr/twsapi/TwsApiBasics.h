#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace vc::ibkr {

// Quantities (positions, sizes, order quantities) travel as decimal text; the program reads
// them as doubles.
using Decimal = double;

// The API marks a value that was never set with the largest value of its type; such values
// travel as empty fields.
inline constexpr int kUnsetInteger = std::numeric_limits<int>::max();
inline constexpr double kUnsetDouble = std::numeric_limits<double>::max();
inline constexpr Decimal kUnsetDecimal = std::numeric_limits<double>::max();

// One "tag=value" option of a request or an order.
struct TagValue {
  std::string Tag;
  std::string Value;

  bool operator==(const TagValue&) const = default;
};

}  // namespace vc::ibkr
