/*
 * Renders one raw symbol-search result as record text, listing the fields by hand, so a new field
 * has to be added here too.
 */
#include "core/market/AssetCandidate.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const AssetCandidate& candidate) {
  return RecordText("AssetCandidate")
      .Field("Symbol", candidate.Symbol)
      .Field("SecType", candidate.SecType)
      .Field("PrimaryExchange", candidate.PrimaryExchange)
      .Field("Currency", candidate.Currency)
      .Field("OffersFutures", candidate.OffersFutures)
      .Str();
}

}  // namespace vc::core
