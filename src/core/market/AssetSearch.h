#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/market/AssetCandidate.h"

namespace vc::core {

// Which raw symbol-search results the asset search offers, in which order and how many. Pure
// functions; the broker's side lives with the asset searcher.
struct AssetSearch {
  static constexpr size_t MaxMatches = 8;
  static constexpr std::array<std::string_view, 5> UsStockExchanges = {"NASDAQ", "NYSE", "ARCA",
                                                                       "AMEX", "BATS"};

  // A future, or an index the broker lists futures for.
  static bool IsFutureFamily(const AssetCandidate& candidate);
  // A stock or a member of a futures family; options, currencies, bonds and the like are not.
  static bool IsWanted(const AssetCandidate& candidate);
  // 0 for a stock listed in the United States, 1 for anything else wanted, 2 for other stocks.
  static int Rank(const AssetCandidate& candidate);
  // The wanted candidates by rank, keeping the broker's order within a rank, one stock and one
  // futures family per ticker, at most MaxMatches of them.
  static std::vector<AssetCandidate> Pick(const std::vector<AssetCandidate>& candidates);
  // The tick of a stock: never below AssetMatch::MinimumStockTick.
  static double StockTick(double tick);
};

}  // namespace vc::core
