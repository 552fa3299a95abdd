// How IbOrderRouter follows what the gateway reports: open orders and the poll that proves the
// own orders alive, order status, executions, order errors and position updates, which keep the
// protective stops, the exits and the exit group in step with the position.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/trading/IbOrderRefs.h"
#include "core/trading/IbOrderRouter.h"
#include "core/trading/TradingLogic.h"
#include "core/util/AppLog.h"

namespace vc::core {

namespace {

// Messages with these codes leave the order as it is; without this filter OnOrderError would roll
// back or forget an order that is still working.
bool IsInformational(int32_t code) { return code == 399 || (code >= 2100 && code <= 2199); }

// Accounts of different length are unequal, so unlike in IsOtherAccount an empty account does not
// match here.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// A set makes the comparison independent of the order in which IB lists the orders, and 64 bits
// hold a permanent id uncut.
std::set<int64_t> ViewIds(const std::vector<IbOpenOrder>& orders) {
  std::set<int64_t> ids;
  for (const IbOpenOrder& order : orders)
    ids.insert(order.PermId != 0 ? order.PermId : order.OrderId);
  return ids;
}

std::string ErrorDetail(int32_t order_id, int32_t code, const std::string& text) {
  return "#" + std::to_string(order_id) + " (" + std::to_string(code) + ": " + text + ")";
}

}  // namespace

// External orders are only collected here and become visible at OnOpenOrderEnd; own orders take
// effect and are published at once.
void IbOrderRouter::OnOpenOrder(const IbOpenOrder& order) {
  if (order.ConId != setup_.ConId || IsOtherAccount(order.Account)) return;
  if (!IsControllable(order)) {
    if (!IsTerminalStatus(order.Status)) pending_external_.push_back(order);
    return;
  }
  // Recorded before the checks below, so that every report of an own order during a poll counts as
  // an answer for it.
  if (poll_in_flight_) seen_in_poll_.insert(order.OrderId);
  if (IsTerminalStatus(order.Status)) {
    if (own_.contains(order.OrderId)) {
      Forget(order.OrderId);
      Publish();
    }
    return;
  }
  // A late report must not bring back an order whose end is already known.
  if (forgotten_.contains(order.OrderId)) return;

  IbOrderTicket reported;
  reported.OrderId = order.OrderId;
  reported.ConId = order.ConId;
  reported.Action = order.Action;
  reported.OrderType = order.OrderType;
  reported.TotalQuantity = order.TotalQuantity;
  reported.LmtPrice = order.LmtPrice;
  reported.AuxPrice = order.AuxPrice;
  reported.OrderRef = order.OrderRef;
  reported.Tif = "DAY";
  reported.OutsideRth = true;
  reported.OcaGroup = order.OcaGroup;
  reported.OcaType = order.OcaGroup.empty() ? 0 : 2;
  reported.Exchange = setup_.Exchange;

  auto found = own_.find(order.OrderId);
  if (found != own_.end()) {
    OwnOrder& own = found->second;
    // The report supplies neither of these two fields, so they are copied from the stored ticket;
    // the defaults above could otherwise look like a change made elsewhere.
    reported.Tif = own.Ticket.Tif;
    reported.OutsideRth = own.Ticket.OutsideRth;
    own.Confirmed = reported;
    // A change made elsewhere wins, but not over one this router sent moments ago, which IB
    // may not have taken yet.
    const bool sent_lately = own.SentAt && Now() - *own.SentAt <= OwnChangeWindow;
    // Exactly three seconds after sending still counts as lately. Confirmed has been updated
    // either way, so a refused change can return to it.
    if (!sent_lately && !(own.Ticket == reported)) own.Ticket = reported;
    // A late report cannot lower the fill: with 3 known and 2 reported, 3 stays.
    own.Filled = std::max(own.Filled, order.Filled);
    own.Misses = 0;
  } else {
    // An own order not yet in the book, such as the market order from CloseAll, enters here.
    // Without a send time, the next differing report is taken over immediately.
    Register(order.OrderId, reported, order.Filled, std::nullopt);
    own_.at(order.OrderId).Confirmed = reported;
  }
  Publish();
}

void IbOrderRouter::PollOpenOrders() {
  // Only one poll runs at a time. If its end has not come within ten seconds it is given up and a
  // new one starts.
  if (poll_in_flight_ && Now() - poll_started_ < PollRetry) return;
  ++poll_generation_;
  poll_in_flight_ = true;
  poll_started_ = Now();
  // Both collections are emptied so that a partial answer to an abandoned poll does not mix with
  // the new one.
  seen_in_poll_.clear();
  pending_external_.clear();
  gateway_.RequestAllOpenOrders();
}

void IbOrderRouter::OnOpenOrderEnd() {
  bool removed = false;
  if (poll_in_flight_) {
    std::vector<int32_t> missing;
    for (auto& [id, own] : own_) {
      // Orders registered since the poll was requested may rightly be absent from its answer. One
      // registered in generation 4 gets its first miss in poll 5 and its second in poll 6, unless
      // a report in between resets the count.
      if (own.PollGeneration >= poll_generation_ || seen_in_poll_.contains(id)) continue;
      // Ids are gathered first because erasing the current element would break the loop over own_.
      if (++own.Misses >= 2) missing.push_back(id);
    }
    for (int32_t id : missing) {
      AppLog::Warning("La orden propia #" + std::to_string(id) +
                      " no esta viva en IBKR: deja de listarse");
      // Erased without Forget: absence from polls is weaker evidence than a final status, so a
      // later report can register the order again.
      own_.erase(id);
      removed = true;
    }
    poll_in_flight_ = false;
    seen_in_poll_.clear();
  }
  std::vector<IbOpenOrder> pending = std::move(pending_external_);
  // A moved-from vector has no guaranteed content, so it is cleared before the next reports are
  // added.
  pending_external_.clear();
  bool changed = false;
  if (ViewIds(pending) != ViewIds(external_)) {
    external_ = std::move(pending);
    changed = true;
  }
  if (changed || removed) Publish();
}

void IbOrderRouter::OnOrderStatus(int32_t order_id, const std::string& status, double filled) {
  auto found = own_.find(order_id);
  if (found == own_.end()) return;
  // The status value replaces the stored fill as it stands, unlike OnOpenOrder, which keeps the
  // larger one.
  found->second.Filled = filled;
  if (IsTerminalStatus(status)) Forget(order_id);
  Publish();
}

void IbOrderRouter::Report(const IbExecution& execution) {
  if (!execution_sink_) return;
  ExecutionReport report;
  // IB marks bought executions "BOT"; anything else is reported as a sell.
  report.Side = execution.Side == "BOT" ? Side::Buy : Side::Sell;
  report.Quantity = execution.Shares;
  report.Price = execution.Price;
  report.Time = execution.Time;
  report.ExecId = execution.ExecId;
  report.StrategyKey = IbOrderRefs::StrategyOf(execution.OrderRef);
  execution_sink_(report);
}

// The fill moves the book at once, ahead of IB's position report. Until that report arrives,
// Position() sees the two quantities differ and uses IB's figures.
void IbOrderRouter::OnExecution(const IbExecution& execution) {
  if (execution.ConId != setup_.ConId || IsOtherAccount(execution.Account)) return;
  // IB can deliver an execution more than once; the id admits it a single time, so neither the
  // book nor the sink counts it twice.
  if (!seen_executions_.insert(execution.ExecId).second) return;
  book_.Apply(execution.Side == "BOT" ? Side::Buy : Side::Sell, execution.Shares, execution.Price);
  Report(execution);
  Publish();
}

void IbOrderRouter::ReplayExecutions(const std::vector<IbExecution>& executions) {
  // Cleared even when the list is empty, since any answer completes the request.
  execution_sync_pending_ = false;
  std::vector<const IbExecution*> missed;
  for (const IbExecution& execution : executions) {
    if (execution.ConId != setup_.ConId || IsOtherAccount(execution.Account) ||
        seen_executions_.contains(execution.ExecId)) {
      continue;
    }
    missed.push_back(&execution);
  }
  // The sink gets the missed fills oldest first, and fills with equal times keep the order in
  // which IB listed them.
  std::stable_sort(missed.begin(), missed.end(),
                   [](const IbExecution* a, const IbExecution* b) { return a->Time < b->Time; });
  // The position book follows IB's position, so replayed fills are only reported.
  for (const IbExecution* execution : missed) {
    // The insert is checked again because the same execution may appear twice within this list.
    if (seen_executions_.insert(execution->ExecId).second) Report(*execution);
  }
}

void IbOrderRouter::ScheduleExecutionSync() {
  if (!execution_sink_) return;
  // Position updates at 0 and 12 seconds lead to one request; if it is still unanswered, an update
  // at 30 seconds sends another.
  if (execution_sync_pending_ && Now() - execution_requested_ < ExecutionRequestRetry) return;
  execution_sync_pending_ = true;
  execution_requested_ = Now();
  gateway_.RequestExecutions();
}

// The code and the state of the order decide between four outcomes: the order has ended, a cancel
// was refused, a change was refused, or a new order was refused. After Forget the reference to the
// order is dangling and must not be used.
void IbOrderRouter::OnOrderError(int32_t order_id, int32_t code, const std::string& text) {
  auto found = own_.find(order_id);
  if (found == own_.end() || IsInformational(code)) return;
  OwnOrder& own = found->second;
  if (code == 202 || code == 10147) {
    Forget(order_id);
  } else if (code == 161 || code == 10148) {
    AppLog::Warning("IBKR rechaza cancelar " + ErrorDetail(order_id, code, text) + ": sigue viva");
    own.CancelRequested = false;
    RaiseRejected("cancelar la orden", order_id, code, text);
  } else if (own.Confirmed) {
    AppLog::Warning("IBKR rechaza modificar " + ErrorDetail(order_id, code, text) +
                    ": se vuelve a lo confirmado");
    own.Ticket = *own.Confirmed;
    RaiseRejected("modificar la orden", order_id, code, text);
  } else {
    AppLog::Warning("IBKR rechaza la orden " + ErrorDetail(order_id, code, text));
    Forget(order_id);
    RaiseRejected("la orden", order_id, code, text);
  }
  Publish();
}

void IbOrderRouter::OnPosition(const std::string& account, int32_t con_id, int32_t quantity,
                               double average_cost) {
  // TWS reports the account in its own spelling, which may differ in letter case from the one
  // the session was opened with.
  if (con_id != setup_.ConId || !SameIgnoringCase(account, setup_.Account)) return;
  // Kept in a local because CancelLeftoverExits overwrites the stored value. The order of the
  // steps matters: the old exit group goes first, protective stops are matched next, and the other
  // exits are then judged on the updated quantities.
  const int32_t previous = previous_position_;
  ib_position_ = quantity;
  ib_average_cost_ = average_cost;
  ForgetExitGroupWhenPositionEnds(previous, quantity);
  // While disarmed the position is still followed, but no order is sent.
  if (armed_) {
    SyncProtectiveStops(quantity);
    ResizeExitOrders(previous, quantity);
  }
  CancelLeftoverExits(previous, quantity);
  FollowRealPosition(quantity, average_cost);
  ScheduleExecutionSync();
  Publish();
}

void IbOrderRouter::ForgetExitGroupWhenPositionEnds(int32_t previous, int32_t current) {
  // From 2 to -1 is a reversal and starts afresh, from 3 to 1 forgets the group and bars adoption,
  // and from 1 to 3 keeps the group.
  const bool reversed = (previous > 0 && current < 0) || (previous < 0 && current > 0);
  if (current == 0 || reversed) {
    exit_group_.reset();
    adopting_forbidden_ = false;
  } else if (std::abs(current) < std::abs(previous)) {
    // The exits of the larger position stay in their group; new ones must not join it.
    exit_group_.reset();
    adopting_forbidden_ = true;
  }
}

void IbOrderRouter::SyncProtectiveStops(int32_t position) {
  const int32_t size = std::abs(position);
  for (int32_t id : ActiveOwn()) {
    OwnOrder& own = own_.at(id);
    if (!IbOrderRefs::IsProtective(own.Ticket.OrderRef) || own.CancelRequested) continue;
    // A buy stop under a long, or a sell stop under a short, would enlarge the position instead of
    // protecting it.
    const bool wrong_side = (own.Ticket.Side() == Side::Buy && position > 0) ||
                            (own.Ticket.Side() == Side::Sell && position < 0);
    if (position == 0 || wrong_side) {
      AppLog::Warning("CANCELA ORDEN REAL #" + std::to_string(id));
      SendCancel(id);
    } else if (own.Remaining() != size) {
      AppLog::Warning("Stop protector real #" + std::to_string(id) + ": de " +
                      std::to_string(own.Remaining()) + " a " + std::to_string(size) +
                      " contratos para cubrir la posicion");
      Resize(id, size);
    }
  }
}

// The views are built after SyncProtectiveStops, so they already carry its new quantities.
// TradingLogic picks the exits to change; its quantities are contracts still to fill, to which
// Resize adds the filled ones.
void IbOrderRouter::ResizeExitOrders(int32_t previous, int32_t position) {
  std::vector<Order> views;
  for (int32_t id : ActiveOwn()) {
    const OwnOrder& own = own_.at(id);
    if (!own.CancelRequested) views.push_back(ToOrder(id, own));
  }
  for (const ExitQuantityUpdate& update :
       TradingLogic::ExitQuantityUpdates(previous, position, views)) {
    AppLog::Warning("Salida real #" + std::to_string(update.Order.OrderId) + ": de " +
                    std::to_string(update.Order.Quantity) + " a " +
                    std::to_string(update.Quantity) +
                    " contratos pendientes para cubrir la posicion");
    Resize(update.Order.OrderId, update.Quantity);
  }
}

void IbOrderRouter::CancelLeftoverExits(int32_t previous, int32_t position) {
  // Stored before the early return so that changes are tracked while disarmed too.
  previous_position_ = position;
  if (!armed_ || position != 0 || previous == 0) return;
  // A flat position has no side, so the exit side comes from the previous one. Stops that
  // SyncProtectiveStops has just cancelled carry the flag and are not cancelled twice.
  const std::string exit_action = previous > 0 ? "SELL" : "BUY";
  for (int32_t id : ActiveOwn()) {
    const OwnOrder& own = own_.at(id);
    if (own.Ticket.Action != exit_action || own.CancelRequested) continue;
    AppLog::Warning("Posicion cerrada: se cancela la orden de salida sobrante #" +
                    std::to_string(id));
    SendCancel(id);
  }
}

void IbOrderRouter::FollowRealPosition(int32_t position, double average_cost) {
  // When the quantities agree, the average built from fills is kept; otherwise quantity and
  // average come from IB. Realized points are not touched.
  if (book_.Position == position) return;
  book_.Position = position;
  book_.AveragePrice = position == 0 ? 0 : average_cost / setup_.PointValue;
}

}  // namespace vc::core
