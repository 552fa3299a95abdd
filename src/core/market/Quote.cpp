/*
 * Derives a quote's percent change, compares quotes by their two stored prices and writes them as
 * record text.
 */
#include "core/market/Quote.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

std::optional<double> Quote::ChangePercent() const {
  // Written as a negation so that a not-a-number close is refused along with zero and negative
  // ones.
  if (!(PreviousClose > 0)) return std::nullopt;
  return (Price / PreviousClose - 1) * 100;
}

bool Quote::operator==(const Quote& other) const {
  return SameDouble(Price, other.Price) && SameDouble(PreviousClose, other.PreviousClose);
}

std::string ToString(const Quote& quote) {
  return RecordText("Quote")
      .Field("Price", quote.Price)
      .Field("PreviousClose", quote.PreviousClose)
      .Field("ChangePercent", quote.ChangePercent())
      .Str();
}

}  // namespace vc::core
