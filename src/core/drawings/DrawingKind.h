#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

// The drawing tools. The numbers are stored in the drawings file and shown in this order, so
// they never change.
enum class DrawingKind : int32_t {
  HorizontalLine = 0,
  HorizontalRay = 1,
  TrendLine = 2,
  FibRetracement = 3,
  FibExtension = 4,
  Rectangle = 5,
  Long = 6,   // long position with risk and reward
  Short = 7,  // short position with risk and reward
};

// The member name ("TrendLine"), or the number of a value outside the enumeration.
std::string ToString(DrawingKind kind);

}  // namespace vc::core
