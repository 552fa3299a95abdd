#pragma once

#include "core/util/Rounding.h"

namespace vc::core {

// A point in chart pixels from the chart's top-left corner; Y grows downwards.
struct ScreenPoint {
  double X = 0;
  double Y = 0;

  bool operator==(const ScreenPoint& other) const {
    return SameDouble(X, other.X) && SameDouble(Y, other.Y);
  }
};

// A straight piece of a drawing on the screen, from Start to End.
struct ScreenSegment {
  ScreenPoint Start;
  ScreenPoint End;

  bool operator==(const ScreenSegment&) const = default;
};

}  // namespace vc::core
