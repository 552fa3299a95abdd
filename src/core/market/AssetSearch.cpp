/*
 * Reduces the broker's raw search results to a short list. Pick filters with IsWanted, sorts by
 * Rank, then removes repeats and stops at the limit. That order matters, because the first
 * candidate kept for a ticker is then its best-ranked one.
 */
#include "core/market/AssetSearch.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "core/market/AssetMatch.h"

namespace vc::core {
namespace {

bool IsStockType(const AssetCandidate& candidate) { return candidate.SecType == "STK"; }

}  // namespace

bool AssetSearch::IsFutureFamily(const AssetCandidate& candidate) {
  if (candidate.SecType == "FUT") return true;
  if (candidate.SecType == "IND") return candidate.OffersFutures;
  return false;
}

bool AssetSearch::IsWanted(const AssetCandidate& candidate) {
  return IsStockType(candidate) || IsFutureFamily(candidate);
}

// Assumes a wanted candidate: any other type that is not a stock would also get 1.
int AssetSearch::Rank(const AssetCandidate& candidate) {
  if (!IsStockType(candidate)) return 1;
  const bool listed_in_us = std::find(UsStockExchanges.begin(), UsStockExchanges.end(),
                                      candidate.PrimaryExchange) != UsStockExchanges.end();
  return listed_in_us ? 0 : 2;
}

std::vector<AssetCandidate> AssetSearch::Pick(const std::vector<AssetCandidate>& candidates) {
  std::vector<AssetCandidate> wanted;
  std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(wanted), IsWanted);
  std::stable_sort(wanted.begin(), wanted.end(),
                   [](const auto& a, const auto& b) { return Rank(a) < Rank(b); });
  std::vector<AssetCandidate> picked;
  std::set<std::pair<std::string, bool>> kept;
  for (AssetCandidate& candidate : wanted) {
    if (picked.size() == MaxMatches) break;
    // The flag keeps a stock and a future of the same ticker apart, while a FUT and an IND share
    // one place. If a ticker's foreign stock listing (rank 2) came before its NASDAQ one (rank 0),
    // NASDAQ is kept.
    if (!kept.emplace(candidate.Symbol, IsStockType(candidate)).second) continue;
    picked.push_back(std::move(candidate));
  }
  return picked;
}

double AssetSearch::StockTick(double tick) {
  // Written so that a tick that is not a number also gives the minimum.
  return tick > AssetMatch::MinimumStockTick ? tick : AssetMatch::MinimumStockTick;
}

}  // namespace vc::core
