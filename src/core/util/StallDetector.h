#pragma once

#include <atomic>
#include <functional>
#include <utility>

namespace vc::core {

// Decides when a missing heartbeat is worth one log entry: a stall is reported once however long
// it lasts, and the next heartbeat tells how long it was. Heartbeat and ShouldReport may run on
// different threads; at worst a report slips to the next check.
class StallDetector {
 public:
  // clock_seconds: seconds from any fixed origin; by default the monotonic system clock.
  explicit StallDetector(double stall_seconds, std::function<double()> clock_seconds = {});

  // (a stall was reported since the previous heartbeat, seconds since that heartbeat or 0).
  std::pair<bool, double> Heartbeat();
  // True exactly once per stall.
  bool ShouldReport();

  double StallSeconds() const { return stall_seconds_; }

 private:
  const double stall_seconds_;
  const std::function<double()> clock_seconds_;
  std::atomic<double> last_heartbeat_;
  std::atomic<bool> reported_{false};
};

}  // namespace vc::core
