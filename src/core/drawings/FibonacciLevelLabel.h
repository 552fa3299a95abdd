#pragma once

#include <string>

#include "core/drawings/DrawingKinds.h"

namespace vc::core {

// The text drawn on a Fibonacci level line: the ratio as "0.##" in the user's locale (a decimal
// comma under Spanish settings), two blanks, and the price in parentheses with `decimals`
// decimals and a decimal point: "0,38  (106.20)".
std::string FibonacciLevelLabel(const FibonacciLevel& level, int decimals);

}  // namespace vc::core
