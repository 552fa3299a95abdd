/*
 * Compares and prints a detected range, with its edges compared through SameDouble and its
 * positions and active flag exactly.
 */
#include "core/structure/DetectedRange.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// A range that grows by one candle, or turns inactive, no longer equals its earlier self even when
// both edges stay the same.
bool DetectedRange::operator==(const DetectedRange& other) const {
  return FirstIndex == other.FirstIndex && LastIndex == other.LastIndex &&
         SameDouble(Top, other.Top) && SameDouble(Bottom, other.Bottom) &&
         IsActive == other.IsActive;
}

std::string ToString(const DetectedRange& range) {
  return RecordText("DetectedRange")
      .Field("FirstIndex", range.FirstIndex)
      .Field("LastIndex", range.LastIndex)
      .Field("Top", range.Top)
      .Field("Bottom", range.Bottom)
      .Field("IsActive", range.IsActive)
      .Str();
}

}  // namespace vc::core
