#pragma once

#include <cstdint>

#include "core/trading/IbOrderTicket.h"

namespace vc::core {

// The order side of one IB gateway connection, as the order router sees it. Every operation
// throws when the gateway is not connected ("Sin conexión con el IB Gateway").
class IIbGateway {
 public:
  virtual ~IIbGateway() = default;

  // The next free order id of the connection; each call hands out a new one.
  virtual int32_t NextOrderId() = 0;
  // Places the ticket, or changes the working order with the ticket's id.
  virtual void PlaceOrder(const IbOrderTicket& ticket) = 0;
  virtual void CancelOrder(int32_t order_id) = 0;
  // Asks for every working order of the account; they come back through OnOpenOrder and end
  // with OnOpenOrderEnd.
  virtual void RequestAllOpenOrders() = 0;
  // Asks for today's executions; they come back together through ReplayExecutions.
  virtual void RequestExecutions() = 0;
};

}  // namespace vc::core
