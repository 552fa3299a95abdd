/*
 * Compares and prints swing levels: bar index and side must match exactly, while the price is
 * compared through SameDouble instead of a plain ==.
 */
#include "core/structure/StructureLevel.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool StructureLevel::operator==(const StructureLevel& other) const {
  return BarIndex == other.BarIndex && SameDouble(Price, other.Price) && IsHigh == other.IsHigh;
}

std::string ToString(const StructureLevel& level) {
  return RecordText("StructureLevel")
      .Field("BarIndex", level.BarIndex)
      .Field("Price", level.Price)
      .Field("IsHigh", level.IsHigh)
      .Str();
}

}  // namespace vc::core
