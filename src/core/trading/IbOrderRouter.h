#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/trading/BreakEvenResult.h"
#include "core/trading/ExecutionReport.h"
#include "core/trading/IIbGateway.h"
#include "core/trading/IIbOrderCallbacks.h"
#include "core/trading/IbOpenOrder.h"
#include "core/trading/IbOrderTicket.h"
#include "core/trading/Order.h"
#include "core/trading/PositionBook.h"
#include "core/trading/TradingSnapshot.h"

namespace vc::core {

// The account and contract one IbOrderRouter trades, fixed for its life.
struct IbRouterSetup {
  std::string Account;
  int32_t ClientId = 0;  // API client id of the main connection
  int32_t ConId = 0;
  double PointValue = 0;  // IB's average cost divided by it is a price
  double TickSize = 0;
  int32_t MaxQuantity = 5;  // largest quantity per order
  int32_t Position = 0;     // signed position at construction
  double AverageCost = 0;   // IB's average cost at construction
  std::string Symbol;       // named in rejection texts
  std::string Exchange;     // written into every ticket
};

// The live order book and order logic of one IBKR trading session: the program's own orders
// with the ticket it wants and the ticket IB last confirmed, the working orders of other API
// clients on the same account and contract, the position as IB reports it beside a fill-based
// book, and the one-cancels-all group of the orders that exit the open position.
//
// Not thread-safe: every command and callback runs on the one thread of its trading actor. It
// reaches IB only through the gateway port; "now" and every time window read the clock given at
// construction. Commands refuse with OrderRefusedException before anything is sent; a failing
// send throws the gateway's error to the caller.
class IbOrderRouter final : public IIbOrderCallbacks {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;
  using SnapshotCallback = std::function<void(const TradingSnapshot&)>;
  using ExecutionSinkFunction = std::function<void(const ExecutionReport&)>;
  using RejectionHandler = std::function<void(const std::string&)>;

  // One of the program's own orders.
  struct OwnOrder {
    IbOrderTicket Ticket;                    // as the program wants it (what it last sent)
    std::optional<IbOrderTicket> Confirmed;  // as IB last reported it
    double Filled = 0;
    int64_t PollGeneration = 0;       // the open-order poll it was registered in
    std::optional<TimePoint> SentAt;  // when this router last sent it
    int32_t Misses = 0;               // consecutive answered polls that did not report it
    bool CancelRequested = false;

    // The contracts still to fill, never below 0.
    int32_t Remaining() const;
  };

  // The position as the router shows it.
  struct PositionView {
    double AveragePrice = 0;
    int32_t Quantity = 0;  // signed
    bool operator==(const PositionView&) const = default;
  };

  static constexpr std::chrono::seconds OwnChangeWindow{3};
  static constexpr std::chrono::seconds PollRetry{10};
  static constexpr std::chrono::seconds ExecutionRequestRetry{30};

  // No clock: the steady clock.
  IbOrderRouter(IIbGateway& gateway, IbRouterSetup setup, SnapshotCallback on_snapshot,
                Clock clock = {});
  IbOrderRouter(const IbOrderRouter&) = delete;
  IbOrderRouter& operator=(const IbOrderRouter&) = delete;

  // Commands; each refuses with "Operativa real desactivada" while disarmed.
  Order Place(Side side, OrderKind kind, double price, int32_t quantity, bool protective,
              const std::optional<std::string>& strategy_key);
  void Cancel(int32_t order_id);
  void Modify(int32_t order_id, double price);
  BreakEvenResult BreakEven(std::optional<double> bid, std::optional<double> ask,
                            int32_t offset_ticks);
  void CloseAll();

  bool Armed() const { return armed_; }
  void SetArmed(bool armed) { armed_ = armed; }
  // Receives every fill of the account and contract; none until set.
  void SetExecutionSink(ExecutionSinkFunction sink) { execution_sink_ = std::move(sink); }
  bool HasExecutionSink() const { return static_cast<bool>(execution_sink_); }
  bool ExecutionSyncPending() const { return execution_sync_pending_; }
  // Receives the Spanish text of every rejection IB gives an own order.
  void SetOrderRejected(RejectionHandler handler) { order_rejected_ = std::move(handler); }

  // What the gateway reports.
  void OnPosition(const std::string& account, int32_t con_id, int32_t quantity,
                  double average_cost) override;
  void OnOpenOrder(const IbOpenOrder& order) override;
  void OnOpenOrderEnd() override;
  void OnOrderStatus(int32_t order_id, const std::string& status, double filled) override;
  void OnExecution(const IbExecution& execution) override;
  void ReplayExecutions(const std::vector<IbExecution>& executions) override;
  void SetExecutionSyncPending(bool pending) override { execution_sync_pending_ = pending; }
  void OnOrderError(int32_t order_id, int32_t code, const std::string& text) override;
  void PollOpenOrders() override;

  PositionView Position() const;
  TradingSnapshot Snapshot() const;
  // Nullptr when the id is not an own order.
  const OwnOrder* FindOwn(int32_t order_id) const;
  // An own reference placed by this connection's client id; anything else is external.
  bool IsControllable(const IbOpenOrder& order) const;
  // A non-empty account other than the router's, ignoring letter case.
  bool IsOtherAccount(std::string_view account) const;
  bool IsExitOfOpenPosition(Side side) const;

  static bool IsTerminalStatus(std::string_view status);

 private:
  // Own orders with something left to fill, limit or stop, in id order.
  std::vector<int32_t> ActiveOwn() const;
  // Adopted external orders, limit or stop, in the order IB listed them.
  std::vector<const IbOpenOrder*> ActiveExternal() const;
  Order ToOrder(int32_t order_id, const OwnOrder& own) const;
  TimePoint Now() const { return clock_(); }
  void RequireArmed() const;
  void RefuseIfExternal(int32_t order_id) const;
  std::string ExitGroup();
  void Register(int32_t order_id, const IbOrderTicket& ticket, double filled,
                std::optional<TimePoint> sent_at);
  void Forget(int32_t order_id);
  // Re-sends an own order so that `remaining` contracts are left to fill.
  void Resize(int32_t order_id, int32_t remaining);
  void SendCancel(int32_t order_id);
  void Publish();
  void Report(const IbExecution& execution);
  void RaiseRejected(std::string_view action, int32_t order_id, int32_t code,
                     const std::string& text);
  void ScheduleExecutionSync();
  void ForgetExitGroupWhenPositionEnds(int32_t previous, int32_t current);
  void SyncProtectiveStops(int32_t position);
  void ResizeExitOrders(int32_t previous, int32_t position);
  void CancelLeftoverExits(int32_t previous, int32_t position);
  void FollowRealPosition(int32_t position, double average_cost);

  IIbGateway& gateway_;
  const IbRouterSetup setup_;
  const SnapshotCallback on_snapshot_;
  const Clock clock_;

  std::map<int32_t, OwnOrder> own_;
  std::set<int32_t> forgotten_;
  std::vector<IbOpenOrder> external_;
  std::vector<IbOpenOrder> pending_external_;
  std::set<int32_t> seen_in_poll_;
  std::set<std::string> seen_executions_;

  PositionBook book_;
  int32_t ib_position_ = 0;
  double ib_average_cost_ = 0;
  int32_t previous_position_ = 0;

  std::optional<std::string> exit_group_;
  bool adopting_forbidden_ = false;
  int32_t group_counter_ = 0;

  bool armed_ = false;

  int64_t poll_generation_ = 0;
  bool poll_in_flight_ = false;
  TimePoint poll_started_{};

  bool execution_sync_pending_ = false;
  TimePoint execution_requested_{};

  ExecutionSinkFunction execution_sink_;
  RejectionHandler order_rejected_;
};

}  // namespace vc::core
