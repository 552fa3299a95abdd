#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace vc::core {

// How late live trades arrive, in three steps.
enum class LatencyLevel : int32_t {
  Good = 0,     // below 50 ms, or no samples
  Warning = 1,  // 50 to 149 ms
  Danger = 2,   // 150 ms and more
};

// The arrival delays of the newest live trades of one chart window. Samples are recorded on the
// feed threads and read on the UI thread; each access takes a short lock.
class TickLatency {
 public:
  static constexpr size_t MaxSamples = 50;
  static constexpr double MaxSampleSeconds = 60;

  // Adds arrival - (trade time + half the time granularity), in seconds: a trade time of
  // whole seconds stands for the middle of its second. A sample below -granularity (a clock
  // far off) or of a minute and more (a trade that was not live) is dropped.
  void Record(double arrival, double tick_time, double granularity);
  // The mean of the kept samples in whole milliseconds (halves to even), never below 0; none
  // without samples.
  std::optional<int32_t> AverageMilliseconds() const;
  LatencyLevel Level() const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::deque<double> samples_;
};

// Whether the chart warns about late data.
class LatencyAlert {
 public:
  static bool ShowsOnChart(std::optional<int32_t> average_milliseconds,
                           int32_t threshold_milliseconds);
  // Never while a position is open: the warning would cover the trade.
  static bool ShowsOnChart(std::optional<int32_t> average_milliseconds,
                           int32_t threshold_milliseconds, bool in_position);
};

}  // namespace vc::core
