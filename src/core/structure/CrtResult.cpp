#include "core/structure/CrtResult.h"

#include "core/util/Rounding.h"

namespace vc::core {

bool CrtResult::operator==(const CrtResult& other) const {
  return Direction == other.Direction && Status == other.Status &&
         SameDouble(RangeTime, other.RangeTime) && SameDouble(RangeHigh, other.RangeHigh) &&
         SameDouble(RangeLow, other.RangeLow) && SameDouble(SweepTime, other.SweepTime) &&
         SameDouble(EntryLevel, other.EntryLevel) && SameDouble(StopLevel, other.StopLevel) &&
         SameDouble(TargetLevel, other.TargetLevel) &&
         EntryTime.has_value() == other.EntryTime.has_value() &&
         (!EntryTime || SameDouble(*EntryTime, *other.EntryTime)) &&
         SameDouble(EndTime, other.EndTime) && Closed == other.Closed && Hit == other.Hit;
}

}  // namespace vc::core
