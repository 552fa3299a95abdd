/*
 * Compares and prints entry plans member by member. Both functions list the members by hand, so a
 * member added to EntryPlan has to be added to each of them, or equality and the text will ignore
 * it.
 */
#include "core/strategies/EntryPlan.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool EntryPlan::operator==(const EntryPlan& other) const {
  return SameDouble(ZoneKey, other.ZoneKey) && Side == other.Side &&
         SameDouble(Entry, other.Entry) && SameDouble(Stop, other.Stop) &&
         SameDouble(Target, other.Target) && ConfirmedIndex == other.ConfirmedIndex &&
         Note == other.Note;
}

std::string ToString(const EntryPlan& plan) {
  return RecordText("EntryPlan")
      .Field("ZoneKey", plan.ZoneKey)
      .Field("Side", ToString(plan.Side))
      .Field("Entry", plan.Entry)
      .Field("Stop", plan.Stop)
      .Field("Target", plan.Target)
      .Field("ConfirmedIndex", plan.ConfirmedIndex)
      .Field("Note", plan.Note)
      .Str();
}

}  // namespace vc::core
