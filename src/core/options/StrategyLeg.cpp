/*
 * Identity, premium, equality and text form of one strategy leg, and the choice of quote side for
 * a new one. The key covers only what names the contract, while equality compares the trade's
 * quantity, price and routing as well.
 */
#include "core/options/StrategyLeg.h"

#include "core/util/LocaleNumber.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

std::string StrategyLeg::Key() const {
  std::string key = Underlying;
  key += '|';
  key += TradingClass;
  key += '|';
  key += Expiry;
  key += '|';
  key += ToString(Right);
  key += '|';
  // At most four decimals are written, so strikes that differ only beyond them share a key. Keys
  // compare reliably only when built under the same number format.
  key += LocaleNumber::Custom(Strike, "0.####");
  return key;
}

std::optional<double> StrategyLeg::Premium() const {
  if (!Price) return std::nullopt;
  // The sign comes from the quantity: two contracts sold at 1.5 with multiplier 100 give -300,
  // money received.
  return *Price * Quantity * Multiplier;
}

bool StrategyLeg::operator==(const StrategyLeg& other) const {
  return Underlying == other.Underlying && Expiry == other.Expiry &&
         TradingClass == other.TradingClass && SameDouble(Multiplier, other.Multiplier) &&
         Right == other.Right && SameDouble(Strike, other.Strike) && Quantity == other.Quantity &&
         SameOptionalDouble(Price, other.Price) && SecType == other.SecType &&
         Exchange == other.Exchange && Currency == other.Currency;
}

std::string ToString(const StrategyLeg& leg) {
  return RecordText("StrategyLeg")
      .Field("Underlying", leg.Underlying)
      .Field("Expiry", leg.Expiry)
      .Field("TradingClass", leg.TradingClass)
      .Field("Multiplier", leg.Multiplier)
      .Field("Right", ToString(leg.Right))
      .Field("Strike", leg.Strike)
      .Field("Quantity", leg.Quantity)
      .Field("Price", leg.Price)
      .Field("SecType", leg.SecType)
      .Field("Exchange", leg.Exchange)
      .Field("Currency", leg.Currency)
      .Str();
}

std::optional<double> StrategyLegPricing::MarketPrice(int32_t quantity,
                                                      const std::optional<ChainQuoteView>& quote) {
  if (!quote) return std::nullopt;
  return quantity <= 0 ? quote->Bid : quote->Ask;
}

}  // namespace vc::core
