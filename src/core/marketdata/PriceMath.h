#pragma once

#include <cmath>
#include <cstdint>

#include "core/util/Rounding.h"

namespace vc::core {

// Prices as whole ticks: every comparison, key and stored price goes through here, so prices
// that differ only by floating-point noise land on the same tick. The conversions run for every
// trade and every drawn cell, so they are inline and allocate nothing.
class PriceMath {
 public:
  // Decimals a price on this grid needs (0.25 -> 2, 0.1 -> 1, 5 -> 0).
  static int DecimalsOf(double tick_size) {
    // The hot path asks for one or two grids again and again: remember the last per thread.
    thread_local double last_tick_size = -1;
    thread_local int last_decimals = 0;
    if (tick_size != last_tick_size) {
      last_decimals = CachedDecimals(tick_size);
      last_tick_size = tick_size;
    }
    return last_decimals;
  }

  // Nearest whole tick; halves go up; saturates at the 32-bit range, NaN gives 0.
  static int32_t PriceToTicks(double price, double tick_size) {
    const double q = price / tick_size;
    // Prices on or near the grid: rounding to 9 decimals cannot move q across a half, so the
    // nearest whole number is the answer without the extra divisions below.
    if (std::fabs(q) < 2147483647.0) {
      const double nearest = RoundAwayFromZero(q);
      if (std::fabs(q - nearest) <= 0.25) return static_cast<int32_t>(nearest);
    }
    return PriceToTicksSlow(q);
  }

  // Price of whole ticks rounded to DecimalsOf(tick_size) decimals; throws
  // ArgumentOutOfRangeError for a grid that needs more than 15 decimals.
  static double TicksToPrice(int32_t ticks, double tick_size) {
    return TicksToPrice(ticks, tick_size, DecimalsOf(tick_size));
  }
  // The same with the grid's decimals already known (DecimalsOf(tick_size)).
  static double TicksToPrice(int32_t ticks, double tick_size, int decimals) {
    if (decimals > 15) ThrowTooManyDecimals();
    return RoundAwayFromZero(static_cast<double>(ticks) * tick_size, decimals);
  }

  static double SnapToTick(double price, double tick_size) {
    return TicksToPrice(PriceToTicks(price, tick_size), tick_size);
  }

 private:
  static int CachedDecimals(double tick_size);
  static int32_t PriceToTicksSlow(double q) {
    // Rounding to 9 decimals first removes the noise of the division (102.1 / 0.1).
    if (std::fabs(q) < 1e16) q = RoundAwayFromZero(q * 1e9) / 1e9;
    return SaturatingToInt32(std::floor(q + 0.5));
  }
  [[noreturn]] static void ThrowTooManyDecimals();
};

}  // namespace vc::core
