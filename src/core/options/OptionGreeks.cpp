/*
 * Compares and prints the greeks of one option field by field.
 */
#include "core/options/OptionGreeks.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// The comparison is written out because each double goes through SameDouble instead of a plain ==.
// A new field must be added here by hand, or two greeks that differ only in it would compare
// equal.
bool OptionGreeks::operator==(const OptionGreeks& other) const {
  return SameDouble(Delta, other.Delta) && SameDouble(Gamma, other.Gamma) &&
         SameDouble(Vega, other.Vega) && SameDouble(Theta, other.Theta) &&
         SameDouble(ImpliedVolatility, other.ImpliedVolatility) &&
         SameDouble(UnderlyingPrice, other.UnderlyingPrice) &&
         SameDouble(OptionPrice, other.OptionPrice);
}

std::string ToString(const OptionGreeks& greeks) {
  return RecordText("OptionGreeks")
      .Field("Delta", greeks.Delta)
      .Field("Gamma", greeks.Gamma)
      .Field("Vega", greeks.Vega)
      .Field("Theta", greeks.Theta)
      .Field("ImpliedVolatility", greeks.ImpliedVolatility)
      .Field("UnderlyingPrice", greeks.UnderlyingPrice)
      .Field("OptionPrice", greeks.OptionPrice)
      .Str();
}

}  // namespace vc::core
