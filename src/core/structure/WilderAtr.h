#pragma once

#include <optional>

namespace vc::core {

// Average true range with Wilder's smoothing: the plain mean of the true ranges over the first
// `period` bars, then a weight of 1/period for each new one.
class WilderAtr {
 public:
  explicit WilderAtr(int period) : period_(period < 1 ? 1 : period) {}

  // Adds one bar; the average after it, or 0 while fewer than `period` bars were added.
  double Add(double high, double low, double close);

 private:
  int period_;
  int samples_ = 0;
  double value_ = 0;
  std::optional<double> previous_close_;
};

}  // namespace vc::core
