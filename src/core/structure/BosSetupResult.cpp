/*
 * Gives setup results their value equality and a readable text form, with the status written by
 * name.
 */
#include "core/structure/BosSetupResult.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// The switch has no default, so compilers can warn about an enumerator left out; a value outside
// the enum yields an empty text. The views point to literals and never dangle.
std::string_view ToString(BosStatus status) {
  switch (status) {
    case BosStatus::Developing:
      return "Developing";
    case BosStatus::Pullback:
      return "Pullback";
    case BosStatus::Confirmed:
      return "Confirmed";
  }
  return "";
}

// RetestTime takes the optional comparison because a setup without a retest has none.
bool BosSetupResult::operator==(const BosSetupResult& other) const {
  return Direction == other.Direction && Status == other.Status &&
         SameDouble(Reference, other.Reference) && SameDouble(ReferenceTime, other.ReferenceTime) &&
         SameDouble(Target, other.Target) && SameDouble(ExtremeTime, other.ExtremeTime) &&
         SameOptionalDouble(RetestTime, other.RetestTime) && SameDouble(EndTime, other.EndTime);
}

std::string ToString(const BosSetupResult& result) {
  return RecordText("BosSetupResult")
      .Field("Direction", result.Direction)
      .Field("Status", ToString(result.Status))
      .Field("Reference", result.Reference)
      .Field("ReferenceTime", result.ReferenceTime)
      .Field("Target", result.Target)
      .Field("ExtremeTime", result.ExtremeTime)
      .Field("RetestTime", result.RetestTime)
      .Field("EndTime", result.EndTime)
      .Str();
}

}  // namespace vc::core
