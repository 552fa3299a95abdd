#pragma once

#include <cstdint>
#include <string>

#include "core/trading/Order.h"

namespace vc::core {

// The state of one session at one moment. Its orders are the session's own copies, so later
// changes at the broker never reach a published snapshot.
struct TradingSnapshot {
  int32_t PositionQuantity = 0;  // positive long, negative short, 0 flat
  double AveragePrice = 0;       // 0 when flat
  double RealizedPoints = 0;     // price points times contracts since the session began
  OrderList Orders = EmptyOrderList();

  // Two snapshots are equal only when they share the same order list object.
  bool operator==(const TradingSnapshot& other) const;
};

std::string ToString(const TradingSnapshot& snapshot);

}  // namespace vc::core
