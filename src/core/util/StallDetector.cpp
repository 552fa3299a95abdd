/*
 * Tracks the time of the last heartbeat and whether the current stall was reported, both in
 * atomics rather than under a lock. ShouldReport sets the flag and Heartbeat clears it, which arms
 * the next report.
 */
#include "core/util/StallDetector.h"

#include <chrono>

namespace vc::core {
namespace {

double SecondsSinceSystemStart() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<double>(ms.count()) / 1000.0;
}

}  // namespace

StallDetector::StallDetector(double stall_seconds, std::function<double()> clock_seconds)
    : stall_seconds_(stall_seconds),
      clock_seconds_(clock_seconds ? std::move(clock_seconds) : SecondsSinceSystemStart),
      last_heartbeat_(clock_seconds_()) {}

std::pair<bool, double> StallDetector::Heartbeat() {
  const double now = clock_seconds_();
  const double previous = last_heartbeat_.exchange(now);
  const bool was_reported = reported_.exchange(false);
  return was_reported ? std::pair{true, now - previous} : std::pair{false, 0.0};
}

bool StallDetector::ShouldReport() {
  const double now = clock_seconds_();
  if (now - last_heartbeat_.load() < stall_seconds_) return false;
  bool expected = false;
  // Only the caller that turns the flag from false to true gets true, so concurrent or repeated
  // checks add no second report.
  return reported_.compare_exchange_strong(expected, true);
}

}  // namespace vc::core
