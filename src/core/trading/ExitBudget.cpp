#include "core/trading/ExitBudget.h"

#include <algorithm>
#include <cstdlib>

namespace vc::core {

ExitBudget::ExitBudget(int32_t position, std::span<const Order> orders) : position_(position) {
  if (position == 0) return;
  const Side exit_side = ExitSideOf(position);
  for (const Order& order : orders) {
    if (order.External || order.Side != exit_side) continue;
    if (order.Kind == OrderKind::Stop) stops_ += order.Quantity;
    if (order.Kind == OrderKind::Limit) targets_ += order.Quantity;
  }
}

std::vector<ExitOrder> ExitBudget::Take(const Bracket& plan) {
  const int32_t size = std::abs(position_);
  std::vector<ExitOrder> exits;
  for (ExitOrder exit : BracketHelpers::ExitOrdersFor(plan, position_)) {
    int32_t& covered = exit.Kind == OrderKind::Stop ? stops_ : targets_;
    exit.Quantity = std::max(0, size - covered);
    if (exit.Quantity == 0) continue;
    covered += exit.Quantity;
    exits.push_back(exit);
  }
  return exits;
}

}  // namespace vc::core
