#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/trading/IbExecution.h"
#include "core/trading/IbOpenOrder.h"

namespace vc::core {

// What an IB gateway reports about orders, as operations on one order router. The gateway wraps
// each callback in an IbOrderAction and hands it to its dispatcher, which applies it to every
// router on that router's own thread.
class IIbOrderCallbacks {
 public:
  virtual ~IIbOrderCallbacks() = default;

  // A position line of an account: the quantity in whole contracts.
  virtual void OnPosition(const std::string& account, int32_t con_id, int32_t quantity,
                          double average_cost) = 0;
  virtual void OnOpenOrder(const IbOpenOrder& order) = 0;
  virtual void OnOpenOrderEnd() = 0;
  virtual void OnOrderStatus(int32_t order_id, const std::string& status, double filled) = 0;
  // A live fill.
  virtual void OnExecution(const IbExecution& execution) = 0;
  // The executions of the last execution request, in the order they arrived.
  virtual void ReplayExecutions(const std::vector<IbExecution>& executions) = 0;
  // The gateway answered the execution request with an error: it is no longer outstanding.
  virtual void SetExecutionSyncPending(bool pending) = 0;
  // An error for a positive request or order id (not necessarily one of the router's orders).
  virtual void OnOrderError(int32_t order_id, int32_t code, const std::string& text) = 0;
  // The link to IB came back: ask again for the working orders.
  virtual void PollOpenOrders() = 0;
};

// One callback, ready to be applied to each router. It owns copies of what it carries.
using IbOrderAction = std::function<void(IIbOrderCallbacks&)>;
// Hands an action to every router; set by the connection that owns the routers.
using IbOrderDispatcher = std::function<void(IbOrderAction)>;

}  // namespace vc::core
