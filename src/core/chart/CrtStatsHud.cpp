/*
 * Prints the statistics box's content, leaving the text of both members to RecordValueText.
 */
#include "core/chart/CrtStatsHud.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const CrtStatsHud& hud) {
  return RecordText("CrtStatsHud")
      .Raw("Lines", RecordValueText(hud.Lines))
      .Raw("Positive", RecordValueText(hud.Positive))
      .Str();
}

}  // namespace vc::core
