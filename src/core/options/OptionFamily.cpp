/*
 * Picks one option family for an underlying, and gives OptionFamily its equality and record text.
 * Pick narrows the list by exchange, then looks for a trading class equal to the symbol, then
 * falls back to the family with the most expirations. It works on pointers into the caller's span
 * but returns a copy, so the result does not depend on that span.
 */
#include "core/options/OptionFamily.h"

#include <algorithm>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"
#include "core/util/Utf8.h"

namespace vc::core {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return ToUpperInvariant(a) == ToUpperInvariant(b);
}

}  // namespace

// Unlike in Pick, the texts compare case-sensitively here; the strikes must agree in number and
// order, pair by pair under SameDouble.
bool OptionFamily::operator==(const OptionFamily& other) const {
  return Exchange == other.Exchange && TradingClass == other.TradingClass &&
         SameDouble(Multiplier, other.Multiplier) && Expirations == other.Expirations &&
         std::ranges::equal(Strikes, other.Strikes, SameDouble);
}

std::string ToString(const OptionFamily& family) {
  return RecordText("OptionFamily")
      .Field("Exchange", family.Exchange)
      .Field("TradingClass", family.TradingClass)
      .Field("Multiplier", family.Multiplier)
      .Raw("Expirations", RecordValueText(family.Expirations))
      .Raw("Strikes", RecordValueText(family.Strikes))
      .Str();
}

std::optional<OptionFamily> OptionFamilies::Pick(std::string_view underlying,
                                                 std::span<const OptionFamily> families,
                                                 std::string_view preferred_exchange) {
  std::vector<const OptionFamily*> candidates;
  for (const OptionFamily& family : families) {
    if (SameIgnoringCase(family.Exchange, preferred_exchange)) candidates.push_back(&family);
  }
  // The exchange is a preference, not a requirement: without a match each family becomes a
  // candidate, so none is returned just for an empty list.
  if (candidates.empty()) {
    for (const OptionFamily& family : families) candidates.push_back(&family);
  }
  if (candidates.empty()) return std::nullopt;
  for (const OptionFamily* family : candidates) {
    if (SameIgnoringCase(family->TradingClass, underlying)) return *family;
  }
  const OptionFamily* most = candidates.front();
  // The strict comparison keeps the earliest on a tie: with 12, 30 and 30 expirations the second
  // family wins.
  for (const OptionFamily* family : candidates) {
    if (family->Expirations.size() > most->Expirations.size()) most = family;
  }
  return *most;
}

}  // namespace vc::core
