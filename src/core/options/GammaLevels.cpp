/*
 * Gives the gamma result types their value equality and their text form, and names the gamma
 * regimes. Doubles are compared through SameDouble and SameOptionalDouble, and GammaLevels reuses
 * the operators of StrikeExposure and ProfilePoint for its lists, so a change to either element
 * type also changes when two whole results count as equal. The text lists the fields in the order
 * they are declared.
 */
#include "core/options/GammaLevels.h"

#include <algorithm>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool StrikeExposure::operator==(const StrikeExposure& other) const {
  return SameDouble(Strike, other.Strike) && SameDouble(CallGex, other.CallGex) &&
         SameDouble(PutGex, other.PutGex);
}

std::string ToString(const StrikeExposure& exposure) {
  // NetGex and GrossGex are worked out for the text but left out of equality, which the stored
  // exposures already settle: calls 5 and puts 3 give 2 and 8.
  return RecordText("StrikeExposure")
      .Field("Strike", exposure.Strike)
      .Field("CallGex", exposure.CallGex)
      .Field("PutGex", exposure.PutGex)
      .Field("NetGex", exposure.NetGex())
      .Field("GrossGex", exposure.GrossGex())
      .Str();
}

bool ProfilePoint::operator==(const ProfilePoint& other) const {
  return SameDouble(Price, other.Price) && SameDouble(TotalGex, other.TotalGex);
}

std::string ToString(const ProfilePoint& point) {
  return RecordText("ProfilePoint")
      .Field("Price", point.Price)
      .Field("TotalGex", point.TotalGex)
      .Str();
}

bool GammaLevels::operator==(const GammaLevels& other) const {
  // LargeGamma must match in length and order too, so the same two strikes swapped make the
  // results unequal.
  return SameDouble(Spot, other.Spot) && SameDouble(TotalGex, other.TotalGex) &&
         SameOptionalDouble(CallWall, other.CallWall) &&
         SameOptionalDouble(PutWall, other.PutWall) &&
         SameOptionalDouble(AbsoluteGamma, other.AbsoluteGamma) &&
         SameOptionalDouble(ZeroGamma, other.ZeroGamma) &&
         std::ranges::equal(LargeGamma, other.LargeGamma, SameDouble) && Strikes == other.Strikes &&
         ContractsUsed == other.ContractsUsed && SameOptionalDouble(GammaFlip, other.GammaFlip) &&
         Profile == other.Profile;
}

std::string ToString(const GammaLevels& levels) {
  return RecordText("GammaLevels")
      .Field("Spot", levels.Spot)
      .Field("TotalGex", levels.TotalGex)
      .Field("CallWall", levels.CallWall)
      .Field("PutWall", levels.PutWall)
      .Field("AbsoluteGamma", levels.AbsoluteGamma)
      .Field("ZeroGamma", levels.ZeroGamma)
      .Raw("LargeGamma", RecordValueText(levels.LargeGamma))
      .Raw("Strikes", RecordValueText(levels.Strikes))
      .Field("ContractsUsed", levels.ContractsUsed)
      .Field("GammaFlip", levels.GammaFlip)
      .Raw("Profile", RecordValueText(levels.Profile))
      .Str();
}

std::string_view ToString(GammaRegime regime) {
  switch (regime) {
    case GammaRegime::Positive:
      return "Positive";
    case GammaRegime::Negative:
      return "Negative";
    case GammaRegime::Unknown:
      // A number outside the enum also ends at the return below.
      break;
  }
  return "Unknown";
}

}  // namespace vc::core
