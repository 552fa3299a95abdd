#pragma once

#include <string>

#include "core/drawings/PositionPlan.h"

namespace vc::core {

// The texts beside the stop and target lines of a position drawing. Prices and money are written
// with a decimal point, the reward-to-risk ratio with the user's regional settings. Each label
// reads the hidden-amounts switch once and then shows the mask in place of its money.
class PositionLabels {
 public:
  // "Stop 4998.00  -8 ticks  -$100" for an entry at 5000 on a 0.25 tick worth 50 a point.
  static std::string Stop(double entry, double stop, int decimals, double tick_size,
                          double point_value);
  // "Objetivo 5006.00  +24 ticks  +$300  R:R 3,0" (the ratio left out when there is no risk).
  static std::string Target(const PositionPlan& plan, int decimals, double tick_size,
                            double point_value);

  // Whole ticks in a price distance, halves to even.
  static std::string Ticks(double points, double tick_size);
};

}  // namespace vc::core
