#pragma once

#include <string>

namespace vc::core {

// One raw result of the broker's symbol search, before its contract details are fetched.
struct AssetCandidate {
  std::string Symbol;           // "" when the broker gave none
  std::string SecType;          // the broker's security type: "STK", "FUT", "IND" or another
  std::string PrimaryExchange;  // the listing exchange, "" when none
  std::string Currency;         // "" when none
  bool OffersFutures = false;   // the broker lists futures among the symbol's derivatives

  bool operator==(const AssetCandidate&) const = default;
};

std::string ToString(const AssetCandidate& candidate);

}  // namespace vc::core
