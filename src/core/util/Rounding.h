#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace vc::core {

// Math.Round(x): halves go to the even neighbour.
inline double RoundHalfEven(double x) { return std::nearbyint(x); }

// Math.Round(x, MidpointRounding.AwayFromZero). Below 2^52 the integer conversion does it
// without a library call, which matters on the per-trade path.
inline double RoundAwayFromZero(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return std::round(x);
  const double whole = static_cast<double>(static_cast<int64_t>(x));
  const double fraction = x - whole;  // exact below 2^52
  if (fraction >= 0.5) return whole + 1;
  if (fraction <= -0.5) return whole - 1;
  return whole != 0 ? whole : std::copysign(0.0, x);
}

namespace rounding_detail {
inline constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
}  // namespace rounding_detail

// Math.Round(x, decimals, MidpointRounding.AwayFromZero), decimals in 0..15: scale, round to a
// whole number, scale back; values of 1e16 and beyond have no fraction left.
inline double RoundAwayFromZero(double x, int decimals) {
  if (!(std::fabs(x) < 1e16)) return x;
  if (decimals <= 0) return RoundAwayFromZero(x);
  const double power = rounding_detail::kPowers[decimals > 15 ? 15 : decimals];
  return RoundAwayFromZero(x * power) / power;
}

// Math.Round(x, decimals): halves to even, decimals in 0..15.
inline double RoundHalfEven(double x, int decimals) {
  if (!(std::fabs(x) < 1e16)) return x;
  if (decimals <= 0) return std::nearbyint(x);
  const double power = rounding_detail::kPowers[decimals > 15 ? 15 : decimals];
  return std::nearbyint(x * power) / power;
}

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
inline bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool SameOptionalDouble(const std::optional<double>& a, const std::optional<double>& b) {
  return a.has_value() == b.has_value() && (!a || SameDouble(*a, *b));
}

// The double nearest to the shortest decimal text of a float (0.1f gives 0.1, not
// 0.100000001490116), so that a float prints and is written as it reads. Non-finite values keep
// their value.
inline double FloatToDecimalDouble(float value) {
  if (!std::isfinite(value)) return value;
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double result = value;
  std::from_chars(buffer, written.ptr, result);
  return result;
}

}  // namespace vc::core
