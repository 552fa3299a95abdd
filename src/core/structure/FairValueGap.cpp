/*
 * Gives the two gap records their equality and their text form. Doubles are compared through the
 * SameDouble helpers rather than with ==, and the text is built field by field with RecordText.
 */
#include "core/structure/FairValueGap.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// The fields are listed by hand here and in ToString, so a new one has to be added to both.
bool FairValueGap::operator==(const FairValueGap& other) const {
  return Direction == other.Direction && SameDouble(Bottom, other.Bottom) &&
         SameDouble(Top, other.Top) && SameDouble(StartTime, other.StartTime) &&
         SameOptionalDouble(FilledTime, other.FilledTime);
}

std::string ToString(const FairValueGap& gap) {
  return RecordText("FairValueGap")
      .Field("Direction", gap.Direction)
      .Field("Bottom", gap.Bottom)
      .Field("Top", gap.Top)
      .Field("StartTime", gap.StartTime)
      .Field("FilledTime", gap.FilledTime)
      .Str();
}

// OriginTime takes part, so two inversions with the same band and times but different origin gaps
// are not equal.
bool InverseFairValueGap::operator==(const InverseFairValueGap& other) const {
  return Direction == other.Direction && SameDouble(Bottom, other.Bottom) &&
         SameDouble(Top, other.Top) && SameDouble(StartTime, other.StartTime) &&
         SameOptionalDouble(EndTime, other.EndTime) && SameDouble(OriginTime, other.OriginTime);
}

std::string ToString(const InverseFairValueGap& gap) {
  return RecordText("InverseFairValueGap")
      .Field("Direction", gap.Direction)
      .Field("Bottom", gap.Bottom)
      .Field("Top", gap.Top)
      .Field("StartTime", gap.StartTime)
      .Field("EndTime", gap.EndTime)
      .Field("OriginTime", gap.OriginTime)
      .Str();
}

}  // namespace vc::core
