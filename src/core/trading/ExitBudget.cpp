/*
 * Tracks how many contracts of the position already have a stop and how many have a target, then
 * gives each plan only the remainder. The constructor counts existing exits once, so a budget
 * serves a single observation.
 */
#include "core/trading/ExitBudget.h"

#include <algorithm>
#include <cstdlib>

namespace vc::core {

ExitBudget::ExitBudget(int32_t position, std::span<const Order> orders,
                       std::span<const ExitOrder> unlisted)
    : position_(position) {
  if (position == 0) return;
  const Side exit_side = ExitSideOf(position);
  auto count = [&](core::Side side, OrderKind kind, int32_t quantity) {
    if (side != exit_side) return;
    if (kind == OrderKind::Stop) stops_ += quantity;
    if (kind == OrderKind::Limit) targets_ += quantity;
  };
  for (const Order& order : orders) {
    if (!order.External) count(order.Side, order.Kind, order.Quantity);
  }
  for (const ExitOrder& exit : unlisted) count(exit.Side, exit.Kind, exit.Quantity);
}

std::vector<ExitOrder> ExitBudget::Take(const Bracket& plan) {
  const int32_t size = std::abs(position_);
  std::vector<ExitOrder> exits;
  for (ExitOrder exit : BracketHelpers::ExitOrdersFor(plan, position_)) {
    int32_t& covered = exit.Kind == OrderKind::Stop ? stops_ : targets_;
    // With position 3 and one working stop, the first plan gets a stop for 2 and a target for 3;
    // the next gets neither. The floor of 0 covers exits that already exceed the position.
    exit.Quantity = std::max(0, size - covered);
    if (exit.Quantity == 0) continue;
    covered += exit.Quantity;
    exits.push_back(exit);
  }
  return exits;
}

}  // namespace vc::core
