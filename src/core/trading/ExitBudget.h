#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/trading/Bracket.h"
#include "core/trading/BracketHelpers.h"
#include "core/trading/Order.h"

namespace vc::core {

// Sizes the exits of the plans that fall due at one observation so that, with the own exits
// already working or on their way, they never exceed the position. Two entries filled by one
// quote or one after the other, or a strategy entry filled into an open position, would
// otherwise each place a stop and a target for the whole position, and the second stop would
// reverse it.
class ExitBudget {
 public:
  // The own working stops and limits on the position's exit side count as placed, and so do the
  // exits sent that no snapshot lists yet.
  ExitBudget(int32_t position, std::span<const Order> orders,
             std::span<const ExitOrder> unlisted = {});

  // The plan's exits (stop, then target), each for what the position still lacks of its kind;
  // a leg with nothing left is left out. What it hands out counts for the plans after it.
  std::vector<ExitOrder> Take(const Bracket& plan);

 private:
  int32_t position_;
  int32_t stops_ = 0;
  int32_t targets_ = 0;
};

}  // namespace vc::core
