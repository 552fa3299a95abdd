#pragma once

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

namespace vc::app {

// The times of the first and the last live trade a driver posted since its start, noted on the
// tick path without a lock. A rebinding uses them so the trades the chart already has live are
// not added again from the tick store or the back-fill.
class LiveTradeSpan {
 public:
  void Note(double time) {
    double first = first_.load(std::memory_order_relaxed);
    if (std::isnan(first)) first_.compare_exchange_strong(first, time, std::memory_order_relaxed);
    double last = last_.load(std::memory_order_relaxed);
    while ((std::isnan(last) || time > last) &&
           !last_.compare_exchange_weak(last, time, std::memory_order_relaxed)) {
    }
  }

  void Clear() {
    first_.store(kNone, std::memory_order_relaxed);
    last_.store(kNone, std::memory_order_relaxed);
  }

  std::optional<double> First() const { return Read(first_); }
  std::optional<double> Last() const { return Read(last_); }

 private:
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

  static std::optional<double> Read(const std::atomic<double>& time) {
    const double value = time.load(std::memory_order_relaxed);
    if (std::isnan(value)) return std::nullopt;
    return value;
  }

  std::atomic<double> first_{kNone};
  std::atomic<double> last_{kNone};
};

}  // namespace vc::app
