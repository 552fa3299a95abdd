/*
 * Turns a pattern plan into a keyed entry plan and gives it equality and a printable text.
 */
#include "core/structure/PatternPlan.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

double PatternPlan::ZoneKey(std::span<const FootprintCandle> candles) const {
  // Pattern must be set and candles must be the list it was found in, since StartIndex is a
  // position in that list. A sell false breakout whose first candle opens at 1000 gets 1000 + 0.3
  // + 0.02 = 1000.32.
  return candles[static_cast<size_t>(Pattern->StartIndex)].OpenTime +
         (Kind == RangePlanKind::FalseBreakout ? 0.3 : 0.4) +
         (Side == core::Side::Buy ? 0.01 : 0.02);
}

EntryPlan PatternPlan::ToEntryPlan(std::span<const FootprintCandle> candles) const {
  return EntryPlan{ZoneKey(candles), Side, Entry, Stop, Target, IssuedIndex, Note};
}

bool PatternPlan::operator==(const PatternPlan& other) const {
  // Pattern compares pointers, so plans from two separate scans differ even when their numbers
  // agree.
  return IssuedIndex == other.IssuedIndex && Kind == other.Kind && Side == other.Side &&
         SameDouble(Entry, other.Entry) && SameDouble(Stop, other.Stop) &&
         SameDouble(Target, other.Target) && Pattern == other.Pattern && Note == other.Note;
}

std::string ToString(const PatternPlan& plan) {
  return RecordText("PatternPlan")
      .Field("IssuedIndex", plan.IssuedIndex)
      .Field("Kind", ToString(plan.Kind))
      .Field("Side", ToString(plan.Side))
      .Field("Entry", plan.Entry)
      .Field("Stop", plan.Stop)
      .Field("Target", plan.Target)
      .Raw("Pattern", plan.Pattern ? ToString(*plan.Pattern) : std::string())
      .Field("Note", plan.Note)
      .Str();
}

}  // namespace vc::core
