#pragma once

#include <chrono>
#include <functional>
#include <limits>

namespace vc::app {

// Unix seconds; the gamma drivers take another for tests.
using GammaClock = std::function<double()>;

inline double GammaSystemNow() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since_epoch).count();
}

// Before every instant: a download is due at once.
inline constexpr double GammaDueAtOnce = -std::numeric_limits<double>::infinity();

}  // namespace vc::app
