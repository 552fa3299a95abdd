#pragma once

#include <cmath>

namespace vc::core {

// The nearest whole multiple of the tick, halves to the even multiple: the rounding of the
// scanners' and the strategies' prices.
inline double RoundToTickHalfEven(double price, double tick_size) {
  return std::nearbyint(price / tick_size) * tick_size;
}

}  // namespace vc::core
