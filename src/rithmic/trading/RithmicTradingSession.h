#pragma once

#include <QFuture>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/trading/ITradingSession.h"
#include "core/trading/PositionBook.h"
#include "core/util/AsyncGate.h"
#include "rithmic/proto/exchange_order_notification.pb.h"
#include "rithmic/proto/instrument_pnl_position_update.pb.h"
#include "rithmic/proto/rithmic_order_notification.pb.h"
#include "rithmic/trading/IRithmicAccountSession.h"
#include "rithmic/trading/RithmicWorkingOrder.h"

namespace vc::rithmic {

// The trading session of one Rithmic account on one contract: real orders through the account's
// order plant, the position and the day's result from its PnL plant. It keeps no order state of
// its own requests: every change it makes or sees ends in a reread of the account's open orders
// (one at a time), and the position comes only from the broker's PnL updates. The program's own
// orders carry a RithmicOrderTags tag; orders of other platforms are shown, never changed.
//
// Threads: the plants' read loops hand it their messages, the pool runs the rereads, the exit
// follow-ups and the continuations of operations, and the trading panel calls the operations
// from the UI thread. Signals come on the thread that caused them: SnapshotChanged where the
// snapshot was published, ExecutionReported and OrderRejected on the order plant's read loop (the
// forced logout on its thread too), Faulted on the pool. The state sits under one re-entrant lock
// that is never held across a network wait or a wait of time. The object belongs to no thread,
// so whichever thread lets go of it last may end it. Own it through a shared_ptr (Create).
class RithmicTradingSession final : public core::ITradingSession,
                                    public IRithmicAccountSession,
                                    public std::enable_shared_from_this<RithmicTradingSession> {
  Q_OBJECT

 public:
  using WorkingOrder = RithmicWorkingOrder;
  // Milliseconds of a monotonic clock; only differences count.
  using MonotonicClock = std::function<int64_t()>;

  // A rejection text equal to the last one reported is dropped for this long after that report.
  static constexpr int64_t kRepeatWindowMs = 2000;
  static constexpr std::string_view ForcedLogoutText =
      "Rithmic ha cerrado la sesión de órdenes: hay otra sesión abierta con el mismo usuario "
      "(otro equipo o instancia de VelmorinCharts, ATAS...). Ciérrala o las órdenes no llegarán";

  // Unarmed, flat, with no working orders and nothing published; listens for forced logouts of
  // the order plant from now on.
  static std::shared_ptr<RithmicTradingSession> Create(RithmicSessionSetup setup);
  ~RithmicTradingSession() override;
  RithmicTradingSession(const RithmicTradingSession&) = delete;
  RithmicTradingSession& operator=(const RithmicTradingSession&) = delete;

  // The order port.
  bool IsSimulated() const override { return false; }
  core::SessionKind Kind() const override { return core::SessionKind::Rithmic; }
  std::string Account() const override { return identity_->AccountId; }
  core::InstrumentPtr TradeInstrument() const override { return instrument_; }
  int32_t MaxQuantity() const override { return max_quantity_; }
  bool Armed() const override { return armed_.load(); }
  std::optional<core::TradingSnapshot> Latest() const override;
  QFuture<void> SetArmedAsync(bool armed) override;
  QFuture<core::Order> PlaceAsync(core::Side side, core::OrderKind kind, double price,
                                  int32_t quantity, bool protective,
                                  std::optional<std::string> strategy_key) override;
  QFuture<void> CancelAsync(int32_t order_id) override;
  QFuture<void> ModifyAsync(int32_t order_id, double price) override;
  QFuture<core::BreakEvenResult> BreakEvenAsync(std::optional<double> bid,
                                                std::optional<double> ask,
                                                int32_t offset_ticks) override;
  QFuture<void> CloseAllAsync() override;
  // Disarms and cancels the background work; what is in flight ends with a cancellation at its
  // next wait. Completes at once.
  QFuture<void> DisposeAsync() override;

  // As the account drives it.
  QFuture<void> StartAsync(std::stop_token cancellation) override;
  void SwitchOff() override;
  void OnOrderPlantMessage(const RithmicMessage& message) override;
  void OnPnlPlantMessage(const RithmicMessage& message) override;
  void RequestRefresh() override;
  core::ITradingSession& AsTradingSession() override { return *this; }

  const std::string& TradingSymbol() const { return trading_symbol_; }
  // One reread of the working orders now, after any other in progress.
  QFuture<void> RefreshOrdersAsync(std::stop_token cancellation);
  int32_t CurrentQuantity() const;
  std::vector<WorkingOrder> WorkingOrders() const;
  core::TradingSnapshot BuildSnapshot() const;
  // The clock of the repeat window of rejections; tests set their own.
  void SetRejectionClock(MonotonicClock clock);

 private:
  explicit RithmicTradingSession(RithmicSessionSetup setup);

  // State and bookkeeping.
  QFuture<void> LoadPositionAsync(std::stop_token cancellation);
  QFuture<void> RereadHoldingGateAsync(std::stop_token cancellation);
  void RefreshSoon();
  void AfterLoopReread(QFuture<void> reread);
  void EndRefreshLoop();
  void OnOrderNotification(const std::shared_ptr<const rti::RithmicOrderNotification>& message);
  void OnExchangeNotification(const rti::ExchangeOrderNotification& notification);
  void NotifyExecution(const rti::ExchangeOrderNotification& fill);
  void OnPositionUpdate(const rti::InstrumentPnLPositionUpdate& update);
  void Publish();
  void ReportRejection(const std::optional<std::string>& text);
  void RaiseFaulted(std::exception_ptr error);
  template <typename Message>
  bool IsOurs(const Message& message) const {
    return message.symbol() == trading_symbol_ && message.account_id() == identity_->AccountId;
  }
  int32_t OrderIdOf(const std::string& key) const;
  core::Order ToOrder(const WorkingOrder& order) const;
  std::optional<WorkingOrder> Find(int32_t order_id) const;
  std::optional<core::Order> Find(const std::string& tag) const;
  std::vector<WorkingOrder> OwnWorkingOrders() const;

  // Order operations.
  double OnTickGrid(double price) const;
  std::optional<RithmicTradeRoute> Route() const;
  QFuture<core::Order> SendNewOrderAsync(core::Side side, core::OrderKind kind, double price,
                                         int32_t quantity, bool protective,
                                         std::optional<std::string> strategy_key);
  QFuture<void> CancelRawAsync(const WorkingOrder& order);
  QFuture<void> ModifyRawAsync(const WorkingOrder& order, std::optional<double> price,
                               std::optional<int32_t> quantity);
  QFuture<core::BreakEvenResult> MoveStopsAsync(std::vector<WorkingOrder> stops, double stop_price,
                                                int32_t quantity);
  QFuture<void> CancelInTurnAsync(std::vector<WorkingOrder> orders);
  QFuture<void> ClosePositionAsync();
  void FollowPositionChangeSafely(int32_t old_position, int32_t new_position);
  QFuture<void> FollowPositionChangeAsync(int32_t old_position, int32_t new_position);
  QFuture<void> FollowConfirmedAsync(int32_t old_position, int32_t new_position);
  std::stop_token Token() const { return stop_.get_token(); }

  const std::shared_ptr<RithmicPlant> order_plant_;
  const std::shared_ptr<RithmicPlant> pnl_plant_;
  const std::shared_ptr<const RithmicAccountIdentity> identity_;
  const std::string trading_symbol_;
  const core::InstrumentPtr instrument_;
  const int32_t max_quantity_;
  const RithmicSessionTiming timing_;
  std::stop_source stop_;   // the session's cancellation, stopped by disposal
  core::AsyncGate refresh_gate_;  // one reread at a time
  std::atomic<bool> armed_ = false;
  uint64_t forced_logout_handler_ = 0;

  mutable std::recursive_mutex mutex_;                // everything below
  mutable std::map<std::string, int32_t> order_ids_;  // by basket id (or tag); never removed
  std::set<std::string> reported_fills_;
  // Present while a reread waits for the broker's answer.
  std::optional<std::vector<std::shared_ptr<const rti::RithmicOrderNotification>>> collecting_;
  std::vector<WorkingOrder> working_orders_;
  std::optional<core::TradingSnapshot> latest_;
  core::PositionBook position_;  // the broker's position and average price; its points unused
  double day_closed_pnl_ = 0;    // money
  std::optional<std::string> last_rejection_;
  int64_t last_rejection_at_ = 0;
  MonotonicClock clock_;
  bool refresh_running_ = false;
  bool refresh_pending_ = false;
};

}  // namespace vc::rithmic
