/*
 * Compares pending ranges by value and writes one out as text.
 */
#include "render/PendingRange.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::render {

bool PendingRange::operator==(const PendingRange& other) const {
  // Presence is compared before the values, so other.PointerX is dereferenced only when both are
  // set; two absent pointers count as equal.
  return core::SameDouble(StartTime, other.StartTime) &&
         PointerX.has_value() == other.PointerX.has_value() &&
         (!PointerX || core::SameDouble(*PointerX, *other.PointerX));
}

std::string ToString(const PendingRange& range) {
  return core::RecordText("PendingRange")
      .Field("StartTime", range.StartTime)
      .Field("PointerX", range.PointerX)
      .Str();
}

}  // namespace vc::render
