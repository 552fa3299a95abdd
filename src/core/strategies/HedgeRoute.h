#pragma once

#include <QFuture>
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/ChartSnapshot.h"
#include "core/strategies/HedgeOrders.h"
#include "core/trading/ITradingSession.h"
#include "core/trading/Order.h"

namespace vc::core {

// Whether a hedge order may go out now, and with which account, quotes, tick and figures.
struct HedgeRouteState {
  bool CanSend = false;
  std::optional<std::string> Problem;  // why nothing may be sent; absent when CanSend
  std::string Account;
  bool IsSimulated = false;
  std::optional<double> Bid;
  std::optional<double> Ask;
  double TickSize = 0.25;
  int32_t MaxQuantity = 0;
  int32_t NetPosition = 0;  // signed; 0 without a snapshot

  // NaN equals NaN, absent equals absent.
  bool operator==(const HedgeRouteState& other) const;
};

std::string ToString(const HedgeRouteState& state);

// The hedge's way to the main trading panel's current session, read afresh on every call: only
// an IBKR account or the paper simulator trading MES and armed receives hedge orders, as limit
// orders tagged "hedge". Keeps no state; used on the UI thread.
class HedgeRoute {
 public:
  // The panel's current session (nullptr without one) and the main chart's latest snapshot.
  HedgeRoute(std::function<ITradingSession*()> session,
             std::function<ChartSnapshotPtr()> latest_snapshot);

  HedgeRouteState State() const;
  static HedgeRouteState Blocked(std::string problem);
  // The session's own working orders tagged "hedge", in snapshot order.
  std::vector<Order> WorkingOrders() const;
  // Places the plan as a limit at the nearest tick (halves up); refused without a session.
  QFuture<Order> SendAsync(const HedgeOrderPlan& plan) const;
  // Cancels the hedge's working orders one after the other and gives how many; the first
  // failure ends it and leaves the rest working. Called on the context's thread, where each next
  // cancel is sent from; once the context is gone nothing more is sent and the future is
  // cancelled.
  QFuture<int32_t> CancelWorkingAsync(QObject* context) const;

 private:
  std::function<ITradingSession*()> session_;
  std::function<ChartSnapshotPtr()> latest_snapshot_;
};

}  // namespace vc::core
