/*
 * Prints a pivot as one record, with its candle position, time, price and whether it is a high.
 */
#include "core/structure/ElliottPivot.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const ElliottPivot& pivot) {
  return RecordText("ElliottPivot")
      .Field("Index", pivot.Index)
      .Field("Time", pivot.Time)
      .Field("Price", pivot.Price)
      .Field("IsHigh", pivot.IsHigh)
      .Str();
}

}  // namespace vc::core
