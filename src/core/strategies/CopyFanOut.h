#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/strategies/CopyGroup.h"
#include "core/trading/Order.h"

namespace vc::core {

// How one order of a copy group becomes one order per member account, or why none may go.
struct FanOutPlan {
  // (account, quantity) per member in Members order, master first; empty when refused.
  std::vector<std::pair<std::string, int32_t>> Orders;
  // Why nothing may be sent; none when the order may go.
  std::optional<std::string> Refusal;

  bool IsAllowed() const { return !Refusal.has_value(); }
  bool operator==(const FanOutPlan&) const = default;
};

std::string ToString(const FanOutPlan& plan);

// The rules that send an order of a group to every member or to none, and that find the member
// orders placed with a master order. Stateless.
struct CopyFanOut {
  // Refuses the first member (master first) that is not ready, then the first whose share
  // (quantity times its multiplier, the master's 1) is above max_quantity; otherwise every
  // member's share.
  static FanOutPlan PlanPlace(const CopyGroup& group, int32_t quantity, int32_t max_quantity,
                              const std::function<bool(const std::string& account)>& ready);
  // The first of the member's own orders with the master order's side, kind and price (compared
  // in whole ticks of tick_size) whose id is not in `taken`; none when no order matches. Orders
  // of other clients are never twins.
  static std::optional<Order> FindTwin(const Order& master, const std::vector<Order>& orders,
                                       double tick_size, const std::set<int32_t>& taken = {});
  static FanOutPlan Refuse(std::string text);
};

}  // namespace vc::core
