/*
 * Derives a numeric key for a range plan, converts the plan into the general EntryPlan and gives
 * plans and scans their text forms. The key needs the candle list the scan indexed, because a plan
 * stores positions and not times.
 */
#include "core/structure/RangePlan.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

double RangePlan::ZoneKey(std::span<const FootprintCandle> candles) const {
  // Range must be set and its index must lie inside the list. RangeTrade and BreakoutRetest share
  // the 0.2, so with a candle opening at 1000 a sell of either kind gives 1000.22.
  return candles[static_cast<size_t>(Range->ImpulseEndIndex)].OpenTime +
         (Kind == RangePlanKind::FalseBreakout ? 0.1 : 0.2) +
         (Side == core::Side::Buy ? 0.01 : 0.02);
}

EntryPlan RangePlan::ToEntryPlan(std::span<const FootprintCandle> candles) const {
  return EntryPlan{ZoneKey(candles), Side, Entry, Stop, Target, IssuedIndex, Note};
}

bool RangePlan::operator==(const RangePlan& other) const {
  return IssuedIndex == other.IssuedIndex && Kind == other.Kind && Side == other.Side &&
         SameDouble(Entry, other.Entry) && SameDouble(Stop, other.Stop) &&
         SameDouble(Target, other.Target) && Range == other.Range && Note == other.Note;
}

std::string ToString(const RangePlan& plan) {
  return RecordText("RangePlan")
      .Field("IssuedIndex", plan.IssuedIndex)
      .Field("Kind", ToString(plan.Kind))
      .Field("Side", ToString(plan.Side))
      .Field("Entry", plan.Entry)
      .Field("Stop", plan.Stop)
      .Field("Target", plan.Target)
      .Raw("Range", plan.Range ? ToString(*plan.Range) : std::string())
      .Field("Note", plan.Note)
      .Str();
}

std::string ToString(const RangeScan& scan) {
  return RecordText("RangeScan")
      .Raw("Ranges", std::to_string(scan.Ranges.size()) + " rangos")
      .Raw("Plans", std::to_string(scan.Plans.size()) + " planes")
      .Str();
}

}  // namespace vc::core
