#include "core/util/Rounding.h"

#include <array>

namespace vc::core {
namespace {

constexpr std::array<double, 16> kPowers = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Scale, round to a whole number, scale back; values of 1e16 and beyond have no fraction left.
template <typename RoundWhole>
double RoundScaled(double x, int decimals, RoundWhole round_whole) {
  if (!std::isfinite(x)) return x;
  if (decimals <= 0) return round_whole(x);
  if (decimals > 15) decimals = 15;
  const double power = kPowers[static_cast<size_t>(decimals)];
  if (std::fabs(x) >= 1e16) return x;
  return round_whole(x * power) / power;
}

}  // namespace

double RoundAwayFromZero(double x, int decimals) {
  return RoundScaled(x, decimals, [](double v) { return std::round(v); });
}

double RoundHalfEven(double x, int decimals) {
  return RoundScaled(x, decimals, [](double v) { return std::nearbyint(v); });
}

}  // namespace vc::core
