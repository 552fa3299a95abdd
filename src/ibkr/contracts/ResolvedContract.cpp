/*
 * Formats a resolved contract's id and local symbol as one line of record-style text.
 */
#include "ibkr/contracts/ResolvedContract.h"

#include "core/util/RecordText.h"

namespace vc::ibkr {

std::string ToString(const ResolvedContract& contract) {
  return core::RecordText("ResolvedContract")
      .Field("ConId", contract.ConId)
      .Field("LocalSymbol", contract.LocalSymbol)
      .Str();
}

}  // namespace vc::ibkr
