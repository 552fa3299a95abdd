/*
 * Equality checks the numbers and the identity of the order list without reading any order, while
 * the text form walks the list.
 */
#include "core/trading/TradingSnapshot.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool TradingSnapshot::operator==(const TradingSnapshot& other) const {
  // A rebuilt list holding identical orders compares unequal; two null lists match.
  return PositionQuantity == other.PositionQuantity &&
         SameDouble(AveragePrice, other.AveragePrice) &&
         SameDouble(RealizedPoints, other.RealizedPoints) && Orders.get() == other.Orders.get();
}

std::string ToString(const TradingSnapshot& snapshot) {
  std::string orders = "[";
  // A null list prints as "[]", like an empty one.
  if (snapshot.Orders) {
    for (const Order& order : *snapshot.Orders) {
      // Size 1 is the bracket alone, so A and B give "[A, B]".
      if (orders.size() > 1) orders += ", ";
      orders += order.Description();
    }
  }
  orders += "]";
  return RecordText("TradingSnapshot")
      .Field("PositionQuantity", snapshot.PositionQuantity)
      .Field("AveragePrice", snapshot.AveragePrice)
      .Field("RealizedPoints", snapshot.RealizedPoints)
      .Field("Orders", orders)
      .Str();
}

}  // namespace vc::core
