/*
 * Compares and prints option chain parameters, treating both lists as ordered sequences.
 */
#include "ibkr/gateway/TwsOptionParameters.h"

#include <algorithm>

#include "core/util/LocaleNumber.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::ibkr {

// Order counts: the same strikes in another order are unequal. Lists of different length are
// unequal too, since std::equal gets both ends. SameDouble is used because == would make NaN
// strikes differ from themselves.
bool TwsOptionParameters::operator==(const TwsOptionParameters& other) const {
  return Exchange == other.Exchange && UnderlyingConId == other.UnderlyingConId &&
         TradingClass == other.TradingClass && Multiplier == other.Multiplier &&
         Expirations == other.Expirations &&
         std::equal(Strikes.begin(), Strikes.end(), other.Strikes.begin(), other.Strikes.end(),
                    core::SameDouble);
}

std::string ToString(const TwsOptionParameters& parameters) {
  std::string expirations = "[";
  for (const std::string& expiration : parameters.Expirations) {
    // More than the opening bracket means that an entry is already there. The closing bracket is
    // added at the end, so an empty list prints as "[]".
    if (expirations.size() > 1) expirations += ", ";
    expirations += expiration;
  }
  std::string strikes = "[";
  for (double strike : parameters.Strikes) {
    if (strikes.size() > 1) strikes += ", ";
    strikes += core::LocaleNumber::General(strike);
  }
  return core::RecordText("TwsOptionParameters")
      .Field("Exchange", parameters.Exchange)
      .Field("UnderlyingConId", parameters.UnderlyingConId)
      .Field("TradingClass", parameters.TradingClass)
      .Field("Multiplier", parameters.Multiplier)
      .Field("Expirations", expirations + "]")
      .Field("Strikes", strikes + "]")
      .Str();
}

}  // namespace vc::ibkr
