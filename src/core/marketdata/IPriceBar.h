#pragma once

#include <concepts>

namespace vc::core {

// The minimal bar generic structure and indicator code reads: open time, high, low and close.
template <typename T>
concept IPriceBar = requires(const T& bar) {
  { bar.OpenTime } -> std::convertible_to<double>;
  { bar.High } -> std::convertible_to<double>;
  { bar.Low } -> std::convertible_to<double>;
  { bar.Close } -> std::convertible_to<double>;
};

}  // namespace vc::core
