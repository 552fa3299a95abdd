/*
 * Gives a CRT setup value equality and a one-line text form. The text of a whole result is put
 * together from the enum overloads for its status and hit, while the numbers and flags go to
 * RecordText directly.
 */
#include "core/structure/CrtResult.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// Every field takes part, so a field added to the struct has to be added here too, or two results
// differing only in it compare equal.
bool CrtResult::operator==(const CrtResult& other) const {
  // The has_value comparison stands before the dereference: once it holds, an EntryTime on this
  // side means the other side has one as well, and two absent times count as equal.
  return Direction == other.Direction && Status == other.Status &&
         SameDouble(RangeTime, other.RangeTime) && SameDouble(RangeHigh, other.RangeHigh) &&
         SameDouble(RangeLow, other.RangeLow) && SameDouble(SweepTime, other.SweepTime) &&
         SameDouble(EntryLevel, other.EntryLevel) && SameDouble(StopLevel, other.StopLevel) &&
         SameDouble(TargetLevel, other.TargetLevel) &&
         EntryTime.has_value() == other.EntryTime.has_value() &&
         (!EntryTime || SameDouble(*EntryTime, *other.EntryTime)) &&
         SameDouble(EndTime, other.EndTime) && Closed == other.Closed && Hit == other.Hit;
}

std::string ToString(CrtStatus status) {
  switch (status) {
    case CrtStatus::Pending:
      return "Pending";
    case CrtStatus::Confirmed:
      return "Confirmed";
    case CrtStatus::Invalidated:
      return "Invalidated";
  }
  // Reached only by a number outside the enum, such as a cast 7, which prints as "7".
  return std::to_string(static_cast<int32_t>(status));
}

std::string ToString(CrtHit hit) {
  switch (hit) {
    case CrtHit::Target:
      return "Target";
    case CrtHit::Stop:
      return "Stop";
  }
  return std::to_string(static_cast<int32_t>(hit));
}

std::string ToString(const CrtResult& result) {
  return RecordText("CrtResult")
      .Field("Direction", result.Direction)
      .Raw("Status", ToString(result.Status))
      .Field("RangeTime", result.RangeTime)
      .Field("RangeHigh", result.RangeHigh)
      .Field("RangeLow", result.RangeLow)
      .Field("SweepTime", result.SweepTime)
      .Field("EntryLevel", result.EntryLevel)
      .Field("StopLevel", result.StopLevel)
      .Field("TargetLevel", result.TargetLevel)
      .Field("EntryTime", result.EntryTime)
      .Field("EndTime", result.EndTime)
      .Field("Closed", result.Closed)
      .Raw("Hit", result.Hit ? ToString(*result.Hit) : std::string())
      .Str();
}

}  // namespace vc::core
