// The broker's callbacks of TwsOptionOrders, on the "TWS option orders reader" thread (and
// connectionClosed on a thread that disconnects). Each updates the pending lookups and orders
// under the lock, wakes the waiting worker, and raises Updated after the lock.
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/Utf8.h"
#include "ibkr/options/TwsOptionOrders.h"
#include "ibkr/twsapi/EClientSocket.h"

namespace vc::ibkr {

namespace {

constexpr const char* kSent = "Orden enviada a IBKR";

// Codes that only inform: market-data farm notices and the warning about an order's checks.
bool IsNotice(int code) { return code == 399 || (code >= 2100 && code <= 2199); }

// Failures the client reports for a request it could not send (no connection, a refused field,
// a failed write): they say nothing about an order IBKR already has.
bool IsClientSide(int code) {
  return (code >= ClientErrorCode::kConnectFailed && code <= ClientErrorCode::kSendFailed) ||
         code == ClientErrorCode::kInvalidText;
}

std::optional<std::string> Given(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional(text);
}

OptionOrderOutcome Sent(int order_id, const std::string& status) {
  OptionOrderOutcome outcome;
  outcome.OrderId = order_id;
  outcome.Accepted = true;
  outcome.Status = status;
  outcome.Message = kSent;
  return outcome;
}

}  // namespace

void TwsOptionOrders::nextValidId(int order_id) {
  {
    std::lock_guard lock(mutex_);
    next_order_id_ = order_id;
    if (order_ids_ == OrderIds::Awaited) order_ids_ = OrderIds::Received;
  }
  changed_.notify_all();
}

void TwsOptionOrders::connectionClosed() {
  {
    std::lock_guard lock(mutex_);
    order_ids_ = OrderIds::NotAwaited;
  }
  changed_.notify_all();
}

void TwsOptionOrders::contractDetails(int req_id, const ContractDetails& details) {
  {
    std::lock_guard lock(mutex_);
    auto lookup = lookups_.find(req_id);
    if (lookup == lookups_.end()) return;
    lookup->second->ConId = details.Contract.ConId;
    lookups_.erase(lookup);
  }
  changed_.notify_all();
}

void TwsOptionOrders::openOrder(int order_id, const Contract&, const Order&,
                                const OrderState& order_state) {
  {
    std::lock_guard lock(mutex_);
    auto found = orders_.find(order_id);
    if (found == orders_.end()) return;
    PendingOrder& pending = *found->second;
    if (pending.WhatIf) {
      if (!pending.Outcome) {
        OptionOrderOutcome outcome;
        outcome.OrderId = order_id;
        outcome.Accepted = true;
        outcome.Status = order_state.Status;
        outcome.Message = core::IsBlank(order_state.WarningText) ? "IBKR acepta la orden"
                                                                 : order_state.WarningText;
        // IBKR sends the largest double for a commission it has not computed.
        const double commission = order_state.CommissionAndFees;
        if (commission > 0 && commission < 1e300) outcome.Commission = commission;
        outcome.InitMarginChange = Given(order_state.InitMarginChange);
        outcome.MaintMarginChange = Given(order_state.MaintMarginChange);
        outcome.MarginCurrency = Given(order_state.MarginCurrency);
        pending.Outcome = std::move(outcome);
      }
      orders_.erase(found);
    } else if (!pending.Outcome) {
      pending.Outcome = Sent(order_id, order_state.Status);
    }
  }
  changed_.notify_all();
}

void TwsOptionOrders::orderStatus(int order_id, const std::string& status, Decimal filled, Decimal,
                                  double avg_fill_price, int64_t, int, double, int,
                                  const std::string&, double) {
  {
    std::lock_guard lock(mutex_);
    auto found = orders_.find(order_id);
    if (found == orders_.end() || found->second->WhatIf) return;
    if (!found->second->Outcome) found->second->Outcome = Sent(order_id, status);
  }
  changed_.notify_all();
  emit Updated(OptionOrderUpdate{order_id, status, filled, avg_fill_price});
}

void TwsOptionOrders::error(int id, int64_t, int error_code, const std::string& error_msg,
                            const std::string&) {
  core::AppLog::Warning("Gateway opciones id " + std::to_string(id) + " codigo " +
                        std::to_string(error_code) + ": " + error_msg);
  if (IsNotice(error_code) || id <= 0) return;
  std::optional<OptionOrderUpdate> update;
  {
    std::lock_guard lock(mutex_);
    if (auto lookup = lookups_.find(id); lookup != lookups_.end()) {
      lookup->second->Failure = std::make_exception_ptr(
          core::InvalidOperationError("IBKR no encontró el contrato: " + error_msg));
      lookups_.erase(lookup);
    }
    if (auto found = orders_.find(id); found != orders_.end()) {
      PendingOrder& pending = *found->second;
      // A cancellation that could not be sent leaves the order as IBKR has it.
      if (pending.Outcome && IsClientSide(error_code)) return;
      if (!pending.Outcome) {
        OptionOrderOutcome rejected;
        rejected.OrderId = id;
        rejected.Status = "Rechazada";
        rejected.Message = error_msg;
        pending.Outcome = std::move(rejected);
      }
      if (pending.WhatIf) {
        orders_.erase(found);
      } else {
        update = OptionOrderUpdate{id, error_code == 202 ? "Cancelled" : "Rejected", 0, 0};
      }
    }
  }
  changed_.notify_all();
  if (update) emit Updated(*update);
}

}  // namespace vc::ibkr
