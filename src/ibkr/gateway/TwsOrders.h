#pragma once

#include <string>

#include "core/trading/IbOrderTicket.h"
#include "ibkr/twsapi/Contract.h"
#include "ibkr/twsapi/Order.h"

// The translation of the program's order tickets into what the TWS client sends.
namespace vc::ibkr::TwsOrders {

// A contract known by its id alone, routed to the exchange.
Contract ContractFor(int con_id, const std::string& exchange);

// The API order of a ticket: limit price only for "LMT", aux price only for "STP", the OCA
// group and type only with a group, the account only when given; the rest keeps the API's
// defaults. Always transmitted.
Order ToTwsOrder(const core::IbOrderTicket& ticket, const std::string& account);

}  // namespace vc::ibkr::TwsOrders
