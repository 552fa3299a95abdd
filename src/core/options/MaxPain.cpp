/*
 * Finds the strike with the lowest total payout in two passes over the contracts. The first
 * settles which expiry counts; the second gathers that expiry's contracts, whose strikes are the
 * only prices tried, so the work grows with strikes times contracts.
 */
#include "core/options/MaxPain.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/options/OptionChains.h"

namespace vc::core::MaxPain {

std::optional<double> Compute(std::span<const OptionContract> contracts, double now) {
  const CalendarDate today{
      std::chrono::floor<std::chrono::days>(OptionChains::EasternWallClock(now))};
  std::optional<CalendarDate> nearest;
  for (const OptionContract& contract : contracts) {
    // The negated comparison also drops a NaN open interest, which a plain <= 0 test would let
    // through.
    if (contract.Expiry < today || !(contract.OpenInterest > 0)) continue;
    if (!nearest || contract.Expiry < *nearest) nearest = contract.Expiry;
  }
  if (!nearest) return std::nullopt;

  std::vector<const OptionContract*> kept;
  std::vector<double> candidates;
  for (const OptionContract& contract : contracts) {
    if (contract.Expiry != *nearest || !(contract.OpenInterest > 0)) continue;
    kept.push_back(&contract);
    candidates.push_back(contract.Strike);
  }
  std::ranges::sort(candidates);
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  std::optional<double> best;
  double best_pain = 0;
  for (const double price : candidates) {
    double pain = 0;
    for (const OptionContract* contract : kept) {
      const double intrinsic = contract->IsCall ? std::max(price - contract->Strike, 0.0)
                                                : std::max(contract->Strike - price, 0.0);
      pain += contract->OpenInterest * intrinsic;
    }
    // Candidates ascend and the test is strict, so a tie keeps the lower strike: with 10 calls at
    // 100 and 10 puts at 110, both prices cost 100 and the answer is 100.
    if (!best || pain < best_pain) {
      best = price;
      best_pain = pain;
    }
  }
  return best;
}

}  // namespace vc::core::MaxPain
