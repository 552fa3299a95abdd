/*
 * Keeps a sliding window of delay samples and turns their mean into a level and a chart warning.
 * Recording and averaging share one mutex, and the level is worked out from the average after the
 * lock is released.
 */
#include "core/marketdata/TickLatency.h"

#include <algorithm>

#include "core/util/Rounding.h"

namespace vc::core {

void TickLatency::Record(double arrival, double tick_time, double granularity) {
  const double sample = arrival - (tick_time + granularity * 0.5);
  // Written as a negated test so that a NaN sample is dropped too. With a granularity of 1, an
  // arrival at 100.2 for second 100 gives -0.3 and is kept.
  if (!(sample >= -granularity) || sample >= MaxSampleSeconds) return;
  std::lock_guard lock(lock_);
  samples_.push_back(sample);
  if (samples_.size() > MaxSamples) samples_.pop_front();
}

std::optional<int32_t> TickLatency::AverageMilliseconds() const {
  double sum = 0;
  size_t count = 0;
  {
    std::lock_guard lock(lock_);
    count = samples_.size();
    for (double sample : samples_) sum += sample;
  }
  if (count == 0) return std::nullopt;
  const int32_t average =
      SaturatingToInt32(RoundHalfEven(sum / static_cast<double>(count) * 1000.0));
  return std::max(average, 0);
}

LatencyLevel TickLatency::Level() const {
  const std::optional<int32_t> average = AverageMilliseconds();
  if (!average || *average < 50) return LatencyLevel::Good;
  if (*average < 150) return LatencyLevel::Warning;
  return LatencyLevel::Danger;
}

void TickLatency::Clear() {
  std::lock_guard lock(lock_);
  samples_.clear();
}

bool LatencyAlert::ShowsOnChart(std::optional<int32_t> average_milliseconds,
                                int32_t threshold_milliseconds) {
  // Without samples there is no warning, and an average equal to the threshold does not warn
  // either.
  return average_milliseconds && *average_milliseconds > threshold_milliseconds;
}

bool LatencyAlert::ShowsOnChart(std::optional<int32_t> average_milliseconds,
                                int32_t threshold_milliseconds, bool in_position) {
  return !in_position && ShowsOnChart(average_milliseconds, threshold_milliseconds);
}

}  // namespace vc::core
