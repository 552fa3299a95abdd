#pragma once

#include <string>

namespace vc::ibkr {

// The contract an instrument resolved to.
struct ResolvedContract {
  int ConId = 0;
  std::string LocalSymbol;

  bool operator==(const ResolvedContract&) const = default;
};

// "ResolvedContract { ConId = 1, LocalSymbol = ESM5 }"
std::string ToString(const ResolvedContract& contract);

}  // namespace vc::ibkr
