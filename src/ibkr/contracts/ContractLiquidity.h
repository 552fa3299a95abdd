#pragma once

#include <map>
#include <optional>
#include <span>
#include <vector>

#include "ibkr/contracts/FrontMonth.h"

namespace vc::ibkr {

// The choice of a futures contract by how much it trades.
class ContractLiquidity {
 public:
  // The (at most) three earliest-expiring candidates with a readable expiry, expired ones
  // included.
  static std::vector<FrontMonth::Candidate> Nearest(
      std::span<const FrontMonth::Candidate> candidates);

  // The first candidate with the largest volume (by contract id; missing and negative volumes
  // count as 0); none when no candidate traded.
  static std::optional<FrontMonth::Candidate> MostLiquid(
      std::span<const FrontMonth::Candidate> candidates, const std::map<int, double>& volumes);
};

}  // namespace vc::ibkr
