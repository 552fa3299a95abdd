#pragma once

#include <concepts>
#include <cstddef>

namespace vc::core {

// The minimal bar generic structure and indicator code reads: open time, high, low and close.
template <typename T>
concept IPriceBar = requires(const T& bar) {
  { bar.OpenTime } -> std::convertible_to<double>;
  { bar.High } -> std::convertible_to<double>;
  { bar.Low } -> std::convertible_to<double>;
  { bar.Close } -> std::convertible_to<double>;
};

// A read-only indexed list of such bars, oldest first (a vector or span of candles, a
// CandleList, a ListPrefix), read in place.
template <typename L>
concept PriceBarList = requires(const L& list, std::size_t index) {
  { list.size() } -> std::convertible_to<std::size_t>;
  { list[index] } -> IPriceBar;
};

}  // namespace vc::core
