/*
 * Gives hedge bars and signals their equality and their text form. Doubles are compared through
 * SameDouble instead of the built-in operator, under which a bar with a NaN member would differ
 * from its own copy.
 */
#include "core/strategies/HedgeBar.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool HedgeBar::operator==(const HedgeBar& other) const {
  return SameDouble(OpenTime, other.OpenTime) && SameDouble(CloseTime, other.CloseTime) &&
         SameDouble(Open, other.Open) && SameDouble(High, other.High) &&
         SameDouble(Low, other.Low) && SameDouble(Close, other.Close);
}

bool HedgeSignal::operator==(const HedgeSignal& other) const {
  return SameDouble(Time, other.Time) && SameDouble(Price, other.Price);
}

// The members are listed by hand, in the order of the struct; a new one has to be added here and
// in the equality.
std::string ToString(const HedgeBar& bar) {
  return RecordText("HedgeBar")
      .Field("OpenTime", bar.OpenTime)
      .Field("CloseTime", bar.CloseTime)
      .Field("Open", bar.Open)
      .Field("High", bar.High)
      .Field("Low", bar.Low)
      .Field("Close", bar.Close)
      .Str();
}

std::string ToString(const HedgeSignal& signal) {
  return RecordText("HedgeSignal").Field("Time", signal.Time).Field("Price", signal.Price).Str();
}

}  // namespace vc::core
