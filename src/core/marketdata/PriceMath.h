#pragma once

#include <cstdint>

namespace vc::core {

// Prices as whole ticks: every comparison, key and stored price goes through here, so prices
// that differ only by floating-point noise land on the same tick.
class PriceMath {
 public:
  // Decimals a price on this grid needs (0.25 -> 2, 0.1 -> 1, 5 -> 0).
  static int DecimalsOf(double tick_size);
  // Nearest whole tick; halves go up; saturates at the 32-bit range, NaN gives 0.
  static int32_t PriceToTicks(double price, double tick_size);
  // Price of whole ticks rounded to DecimalsOf(tick_size) decimals.
  static double TicksToPrice(int32_t ticks, double tick_size);
  static double SnapToTick(double price, double tick_size) {
    return TicksToPrice(PriceToTicks(price, tick_size), tick_size);
  }
};

}  // namespace vc::core
