/*
 * Gives contracts and chains their equality and their printed form. The two levels build on each
 * other: comparing chains compares their contracts one by one.
 */
#include "core/options/OptionChain.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// Doubles go through SameDouble instead of ==, so a new floating-point field belongs there too.
bool OptionContract::operator==(const OptionContract& other) const {
  return Root == other.Root && Expiry == other.Expiry && IsCall == other.IsCall &&
         SameDouble(Strike, other.Strike) && SameDouble(OpenInterest, other.OpenInterest) &&
         SameDouble(ImpliedVolatility, other.ImpliedVolatility);
}

std::string ToString(const OptionContract& contract) {
  return RecordText("OptionContract")
      .Field("Root", contract.Root)
      .Field("Expiry", DayStamp(contract.Expiry))
      .Field("IsCall", contract.IsCall)
      .Field("Strike", contract.Strike)
      .Field("OpenInterest", contract.OpenInterest)
      .Field("ImpliedVolatility", contract.ImpliedVolatility)
      .Str();
}

// The vectors are compared element by element, so the same contracts in another order make a
// different chain.
bool OptionChain::operator==(const OptionChain& other) const {
  return SameDouble(Spot, other.Spot) && SameDouble(LoadedUtc, other.LoadedUtc) &&
         Contracts == other.Contracts && SameOptionalDouble(LastTradeUtc, other.LastTradeUtc);
}

// Only the number of contracts is printed, which keeps the text short; equal texts therefore do
// not prove equal chains.
std::string ToString(const OptionChain& chain) {
  return RecordText("OptionChain")
      .Field("Spot", chain.Spot)
      .Field("LoadedUtc", chain.LoadedUtc)
      .Raw("Contracts", std::to_string(chain.Contracts.size()) + " contracts")
      .Field("LastTradeUtc", chain.LastTradeUtc)
      .Str();
}

}  // namespace vc::core
