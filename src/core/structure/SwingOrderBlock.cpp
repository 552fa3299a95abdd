/*
 * Compares order blocks and writes them as record text. Both functions name the nine fields by
 * hand, so a field added to the struct must be added to each of them to count in equality and to
 * appear in the text.
 */
#include "core/structure/SwingOrderBlock.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// Times and prices go through the double helpers, flags through plain ==.
bool SwingOrderBlock::operator==(const SwingOrderBlock& other) const {
  return IsBullish == other.IsBullish && IsHidden == other.IsHidden &&
         SameDouble(StartTime, other.StartTime) && SameOptionalDouble(TouchTime, other.TouchTime) &&
         SameDouble(High, other.High) && SameDouble(Low, other.Low) &&
         SameDouble(Power, other.Power) && IsLiquidity == other.IsLiquidity &&
         HasBos == other.HasBos;
}

std::string ToString(const SwingOrderBlock& block) {
  return RecordText("SwingOrderBlock")
      .Field("IsBullish", block.IsBullish)
      .Field("IsHidden", block.IsHidden)
      .Field("StartTime", block.StartTime)
      .Field("TouchTime", block.TouchTime)
      .Field("High", block.High)
      .Field("Low", block.Low)
      .Field("Power", block.Power)
      .Field("IsLiquidity", block.IsLiquidity)
      .Field("HasBos", block.HasBos)
      .Str();
}

}  // namespace vc::core
