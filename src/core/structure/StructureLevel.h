#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

// One confirmed swing of a market-structure engine.
struct StructureLevel {
  int32_t BarIndex = 0;  // the bar that made the swing, in the feeder's numbering
  double Price = 0;      // its high for a swing high, its low for a swing low
  bool IsHigh = false;

  bool operator==(const StructureLevel& other) const;
};

std::string ToString(const StructureLevel& level);

}  // namespace vc::core
