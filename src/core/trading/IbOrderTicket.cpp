#include "core/trading/IbOrderTicket.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool IbOrderTicket::operator==(const IbOrderTicket& other) const {
  return OrderId == other.OrderId && ConId == other.ConId && Action == other.Action &&
         OrderType == other.OrderType && TotalQuantity == other.TotalQuantity &&
         SameDouble(LmtPrice, other.LmtPrice) && SameDouble(AuxPrice, other.AuxPrice) &&
         OrderRef == other.OrderRef && Tif == other.Tif && OutsideRth == other.OutsideRth &&
         OcaGroup == other.OcaGroup && OcaType == other.OcaType && Exchange == other.Exchange;
}

std::string ToString(const IbOrderTicket& ticket) {
  return RecordText("IbOrderTicket")
      .Field("OrderId", ticket.OrderId)
      .Field("ConId", ticket.ConId)
      .Field("Action", ticket.Action)
      .Field("OrderType", ticket.OrderType)
      .Field("TotalQuantity", ticket.TotalQuantity)
      .LocalField("LmtPrice", ticket.LmtPrice)
      .LocalField("AuxPrice", ticket.AuxPrice)
      .Field("OrderRef", ticket.OrderRef)
      .Field("Tif", ticket.Tif)
      .Field("OutsideRth", ticket.OutsideRth)
      .Field("OcaGroup", ticket.OcaGroup)
      .Field("OcaType", ticket.OcaType)
      .Field("Exchange", ticket.Exchange)
      .Field("Side", ToString(ticket.Side()))
      .Field("IsLimit", ticket.IsLimit())
      .LocalField("Price", ticket.Price())
      .Str();
}

}  // namespace vc::core
