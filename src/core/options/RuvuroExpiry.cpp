/*
 * Gives one expiry's record its fallback map, equality and text form. Equality takes the secondary
 * map by pointer, so records read from the same text twice differ once they hold maps.
 */
#include "core/options/RuvuroExpiry.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

const RuvuroLevelMap& RuvuroExpiry::SecondaryLevels() const {
  // Static because the function returns a reference, which would dangle with a local map.
  static const RuvuroLevelMap kNoLevels;
  return Secondary ? *Secondary : kNoLevels;
}

bool RuvuroExpiry::operator==(const RuvuroExpiry& other) const {
  return Expiry == other.Expiry && DaysToExpiry == other.DaysToExpiry &&
         SameOptionalDouble(PutWall, other.PutWall) &&
         SameOptionalDouble(ZeroGamma, other.ZeroGamma) &&
         SameOptionalDouble(CallWall, other.CallWall) && SameOptionalDouble(Spot, other.Spot) &&
         SameOptionalDouble(SnapshotAt, other.SnapshotAt) && Secondary == other.Secondary;
}

std::string ToString(const RuvuroExpiry& expiry) {
  std::string secondary;
  // No map leaves the text empty, while an empty map gives "{}".
  if (expiry.Secondary) {
    secondary = "{";
    for (const auto& [label, strike] : *expiry.Secondary) {
      // The opening brace is one character, so a longer text already holds an entry.
      if (secondary.size() > 1) secondary += ", ";
      secondary += label + " = " + RecordValueText(strike);
    }
    secondary += "}";
  }
  return RecordText("RuvuroExpiry")
      .Field("Expiry", IsoDay(expiry.Expiry))
      .Field("DaysToExpiry", expiry.DaysToExpiry)
      .Field("PutWall", expiry.PutWall)
      .Field("ZeroGamma", expiry.ZeroGamma)
      .Field("CallWall", expiry.CallWall)
      .Field("Spot", expiry.Spot)
      .Field("SnapshotAt", expiry.SnapshotAt)
      .Raw("Secondary", secondary)
      .Str();
}

}  // namespace vc::core
