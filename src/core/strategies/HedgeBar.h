#pragma once

#include <string>

namespace vc::core {

// One bar the hedge computes on, in Unix seconds; CloseTime is when the bar is complete.
struct HedgeBar {
  double OpenTime = 0;
  double CloseTime = 0;
  double Open = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;

  // Two NaN members are equal.
  bool operator==(const HedgeBar& other) const;
};

// The close of the bar on which a structure break happened: its CloseTime and Close.
struct HedgeSignal {
  double Time = 0;
  double Price = 0;

  bool operator==(const HedgeSignal& other) const;
};

std::string ToString(const HedgeBar& bar);
std::string ToString(const HedgeSignal& signal);

}  // namespace vc::core
