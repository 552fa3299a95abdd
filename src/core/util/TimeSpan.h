#pragma once

#include <chrono>
#include <cstdint>

namespace vc::core {

// A time of day or duration in 100 ns steps.
using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

constexpr TimeSpan HoursMinutes(int hours, int minutes) {
  return std::chrono::hours(hours) + std::chrono::minutes(minutes);
}

}  // namespace vc::core
