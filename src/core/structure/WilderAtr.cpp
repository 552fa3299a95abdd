/*
 * Keeps a running average of true range without storing past bars.
 */
#include "core/structure/WilderAtr.h"

#include <algorithm>
#include <cmath>

namespace vc::core {

double WilderAtr::Add(double high, double low, double close) {
  double true_range = high - low;
  if (previous_close_) {
    true_range = std::max(
        {true_range, std::fabs(high - *previous_close_), std::fabs(low - *previous_close_)});
  }
  previous_close_ = close;
  if (samples_ < period_) samples_ += 1;
  // As samples_ stops at period_, one formula serves both phases: with period 3, ranges 2, 4, 6,
  // 10 give 2, 3, 4, 6.
  value_ += (true_range - value_) / samples_;
  return samples_ >= period_ ? value_ : 0;
}

}  // namespace vc::core
