/*
 * Provides equality, record text and a copy with new greeks for one held option contract.
 */
#include "core/options/OptionPosition.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// Leaves this position untouched, so whoever holds it keeps the old greeks.
OptionPosition OptionPosition::WithGreeks(const OptionGreeks& greeks) const {
  OptionPosition copy = *this;
  copy.Greeks = greeks;
  return copy;
}

// Greeks take part in equality, so a position whose greeks change no longer equals its earlier
// self, even when the holding is the same.
bool OptionPosition::operator==(const OptionPosition& other) const {
  return Account == other.Account && ConId == other.ConId && Underlying == other.Underlying &&
         Description == other.Description && Right == other.Right &&
         SameDouble(Strike, other.Strike) && Expiry == other.Expiry && Quantity == other.Quantity &&
         SameDouble(Multiplier, other.Multiplier) && Greeks == other.Greeks;
}

std::string ToString(const OptionPosition& position) {
  return RecordText("OptionPosition")
      .Field("Account", position.Account)
      .Field("ConId", position.ConId)
      .Field("Underlying", position.Underlying)
      .Field("Description", position.Description)
      .Field("Right", ToString(position.Right))
      .Field("Strike", position.Strike)
      .Field("Expiry", DayStamp(position.Expiry))
      .Field("Quantity", position.Quantity)
      .Field("Multiplier", position.Multiplier)
      .Raw("Greeks", RecordValueText(position.Greeks))
      .Str();
}

}  // namespace vc::core
