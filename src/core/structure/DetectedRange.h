#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

// One consolidation range of the range detector: the positions of its first and last candle in
// the closed-candle list, its edges, and whether price has stayed inside up to the last closed
// candle.
struct DetectedRange {
  int32_t FirstIndex = 0;
  int32_t LastIndex = 0;
  double Top = 0;
  double Bottom = 0;
  bool IsActive = false;

  bool operator==(const DetectedRange& other) const;
};

std::string ToString(const DetectedRange& range);

}  // namespace vc::core
