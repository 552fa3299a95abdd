#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

// One turning point of the Elliott zigzag.
struct ElliottPivot {
  int32_t Index = 0;  // position in the candle list
  double Time = 0;    // that candle's open time
  double Price = 0;   // its high for a high pivot, else its low
  bool IsHigh = false;

  bool operator==(const ElliottPivot&) const = default;
};

std::string ToString(const ElliottPivot& pivot);

}  // namespace vc::core
