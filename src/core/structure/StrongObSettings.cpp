#include "core/structure/StrongObSettings.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool StrongObSettings::operator==(const StrongObSettings& other) const {
  return SameDouble(MaxWickPercent, other.MaxWickPercent) &&
         SameDouble(MaxPullbackPercent, other.MaxPullbackPercent) &&
         SameDouble(MinBodyAtr, other.MinBodyAtr) && MinObSizeTicks == other.MinObSizeTicks &&
         BullishColor == other.BullishColor && BearishColor == other.BearishColor &&
         BorderColor == other.BorderColor && ShowLabel == other.ShowLabel;
}

std::string ToString(const StrongObSettings& settings) {
  return RecordText("StrongObSettings")
      .Field("MaxWickPercent", settings.MaxWickPercent)
      .Field("MaxPullbackPercent", settings.MaxPullbackPercent)
      .Field("MinBodyAtr", settings.MinBodyAtr)
      .Field("MinObSizeTicks", settings.MinObSizeTicks)
      .Field("BullishColor", settings.BullishColor)
      .Field("BearishColor", settings.BearishColor)
      .Field("BorderColor", settings.BorderColor)
      .Field("ShowLabel", settings.ShowLabel)
      .Str();
}

}  // namespace vc::core
