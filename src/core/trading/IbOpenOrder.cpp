/*
 * Compares two working-order reports over their full set of fields and writes one out as a text
 * record; a field added to the struct has to be added to both functions.
 */
#include "core/trading/IbOpenOrder.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool IbOpenOrder::operator==(const IbOpenOrder& other) const {
  // With plain == on the doubles, a report holding a NaN price would differ from its own copy.
  return OrderId == other.OrderId && PermId == other.PermId && ConId == other.ConId &&
         Action == other.Action && OrderType == other.OrderType &&
         TotalQuantity == other.TotalQuantity && SameDouble(LmtPrice, other.LmtPrice) &&
         SameDouble(AuxPrice, other.AuxPrice) && OrderRef == other.OrderRef &&
         OcaGroup == other.OcaGroup && SameDouble(Filled, other.Filled) && Status == other.Status &&
         ClientId == other.ClientId && Account == other.Account;
}

std::string ToString(const IbOpenOrder& order) {
  // PermId becomes text from its full 64 bits, so an id such as 3000000000 prints whole.
  return RecordText("IbOpenOrder")
      .Field("OrderId", order.OrderId)
      .Raw("PermId", std::to_string(order.PermId))
      .Field("ConId", order.ConId)
      .Field("Action", order.Action)
      .Field("OrderType", order.OrderType)
      .Field("TotalQuantity", order.TotalQuantity)
      .LocalField("LmtPrice", order.LmtPrice)
      .LocalField("AuxPrice", order.AuxPrice)
      .Field("OrderRef", order.OrderRef)
      .Field("OcaGroup", order.OcaGroup)
      .LocalField("Filled", order.Filled)
      .Field("Status", order.Status)
      .Field("ClientId", order.ClientId)
      .Field("Account", order.Account)
      .Str();
}

}  // namespace vc::core
