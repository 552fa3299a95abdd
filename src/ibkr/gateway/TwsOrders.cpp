/*
 * Builds the contract and the order for the TWS client by copying plain values; it keeps no state
 * and checks nothing.
 */
#include "ibkr/gateway/TwsOrders.h"

namespace vc::ibkr {

Contract TwsOrders::ContractFor(int con_id, const std::string& exchange) {
  Contract contract;
  contract.ConId = con_id;
  contract.Exchange = exchange;
  return contract;
}

Order TwsOrders::ToTwsOrder(const core::IbOrderTicket& ticket, const std::string& account) {
  Order order;
  order.OrderId = ticket.OrderId;
  order.Action = ticket.Action;
  order.OrderType = ticket.OrderType;
  order.Tif = ticket.Tif;
  order.OutsideRth = ticket.OutsideRth;
  order.OrderRef = ticket.OrderRef;
  order.TotalQuantity = ticket.TotalQuantity;
  order.Transmit = true;
  // A "MKT" ticket fails both price tests, so any price it carries is left out of the order.
  if (ticket.OrderType == "LMT") order.LmtPrice = ticket.LmtPrice;
  if (ticket.OrderType == "STP") order.AuxPrice = ticket.AuxPrice;
  // The type has meaning only within a group, so both are set together or not at all.
  if (!ticket.OcaGroup.empty()) {
    order.OcaGroup = ticket.OcaGroup;
    order.OcaType = ticket.OcaType;
  }
  if (!account.empty()) order.Account = account;
  return order;
}

}  // namespace vc::ibkr
