#pragma once

#include <chrono>

namespace vc::core {

// Seconds of the process's monotonic clock: for ages and time-outs that must not jump with the
// wall clock. Only differences mean anything.
inline double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace vc::core
