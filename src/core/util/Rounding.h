#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vc::core {

// Math.Round(x): halves go to the even neighbour.
inline double RoundHalfEven(double x) { return std::nearbyint(x); }

// Math.Round(x, MidpointRounding.AwayFromZero).
inline double RoundAwayFromZero(double x) { return std::round(x); }

// Math.Round(x, decimals, MidpointRounding.AwayFromZero), decimals in 0..15.
double RoundAwayFromZero(double x, int decimals);

// Math.Round(x, decimals): halves to even, decimals in 0..15.
double RoundHalfEven(double x, int decimals);

// Casts that saturate at the integer range and give 0 for NaN.
template <typename Int>
Int SaturatingCast(double x) {
  if (std::isnan(x)) return 0;
  constexpr double kMax = static_cast<double>(std::numeric_limits<Int>::max());
  constexpr double kMin = static_cast<double>(std::numeric_limits<Int>::min());
  if (x >= kMax) return std::numeric_limits<Int>::max();
  if (x <= kMin) return std::numeric_limits<Int>::min();
  return static_cast<Int>(x);
}

inline int32_t SaturatingToInt32(double x) { return SaturatingCast<int32_t>(x); }
inline int64_t SaturatingToInt64(double x) { return SaturatingCast<int64_t>(x); }

// Doubles compared as value records compare them: NaN equals NaN.
inline bool SameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace vc::core
