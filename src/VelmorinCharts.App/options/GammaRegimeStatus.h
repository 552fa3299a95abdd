#pragma once

#include <cstdint>

namespace vc::app {

// What the gamma regime badge shows.
enum class GammaRegimeStatus : int32_t {
  Hidden = 0,
  Loading = 1,
  Unavailable = 2,
  Positive = 3,
  Negative = 4,
  Undetermined = 5,
};

}  // namespace vc::app
