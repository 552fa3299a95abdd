/*
 * Narrows a list of futures by date and then picks among them by traded volume. The two steps
 * share no state: the caller takes the result of Nearest, gathers volumes by contract id and hands
 * both to MostLiquid.
 */
#include "ibkr/contracts/ContractLiquidity.h"

#include <algorithm>

namespace vc::ibkr {

std::vector<FrontMonth::Candidate> ContractLiquidity::Nearest(
    std::span<const FrontMonth::Candidate> candidates) {
  std::vector<std::pair<QDate, FrontMonth::Candidate>> dated;
  for (const FrontMonth::Candidate& candidate : candidates) {
    if (std::optional<QDate> expiry = FrontMonth::ParseExpiry(candidate.Expiry)) {
      dated.emplace_back(*expiry, candidate);
    }
  }
  // Compares dates alone and keeps ties in the order received.
  std::stable_sort(dated.begin(), dated.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FrontMonth::Candidate> nearest;
  for (size_t i = 0; i < dated.size() && i < 3; ++i) nearest.push_back(dated[i].second);
  return nearest;
}

std::optional<FrontMonth::Candidate> ContractLiquidity::MostLiquid(
    std::span<const FrontMonth::Candidate> candidates, const std::map<int, double>& volumes) {
  std::optional<FrontMonth::Candidate> best;
  double best_volume = 0;
  for (const FrontMonth::Candidate& candidate : candidates) {
    auto found = volumes.find(candidate.ConId);
    // With 0.0 as the first argument, std::max turns a NaN volume into 0 as well.
    const double volume = found == volumes.end() ? 0 : std::max(0.0, found->second);
    // Strictly greater, so the earlier of two equals stays: volumes 0, 500, 500 choose the second
    // candidate.
    if (volume > best_volume) {
      best_volume = volume;
      best = candidate;
    }
  }
  return best;
}

}  // namespace vc::ibkr
