#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/trading/BreakEvenResult.h"
#include "core/trading/Order.h"

namespace vc::core {

// Where the protective stop of the open position goes and which own stops must move there.
struct BreakEvenPlan {
  BreakEvenResult Result = BreakEvenResult::NoPosition;
  double StopPrice = 0;  // 0 unless Applied
  // Own stops to move to StopPrice; null unless Applied; empty when a new stop must be placed.
  OrderList StopsToMove;

  const std::vector<Order>& StopsToMoveOrEmpty() const {
    return StopsToMove ? *StopsToMove : *EmptyOrderList();
  }

  // Equal plans share the same list object.
  bool operator==(const BreakEvenPlan& other) const;
};

std::string ToString(const BreakEvenPlan& plan);

namespace BreakEvenPlanner {

// The plan for a position (signed contracts) at its average price against the working orders and
// the current quote; changes nothing. Prices are compared in whole ticks.
BreakEvenPlan PlanBreakEven(int32_t position, double average_price, std::span<const Order> orders,
                            std::optional<double> bid, std::optional<double> ask, double tick_size,
                            int32_t offset_ticks);

}  // namespace BreakEvenPlanner

}  // namespace vc::core
