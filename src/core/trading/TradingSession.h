#pragma once

#include <QFuture>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/marketdata/Instrument.h"
#include "core/trading/IIbGateway.h"
#include "core/trading/ITradingSession.h"
#include "core/trading/IbOrderFanOut.h"
#include "core/trading/IbTradingActor.h"

namespace vc::core {

// The trading session of one Interactive Brokers account on one contract. It keeps no order
// logic of its own: every operation is one work item of the session's IbTradingActor on the
// actor's IbOrderRouter, whose result or exception completes the returned future, and the
// gateway's order callbacks reach that router through the connection's IbOrderFanOut.
//
// Threads: operations may be called from any thread (the panel calls them on the UI thread).
// Every signal is raised on the actor thread; receivers that touch UI state connect queued.
// Armed is written on the actor thread right after the router took the flag, so it never runs
// ahead of the router; it may be read anywhere.
//
// Lifetime: DisposeAsync disarms the router, clears Armed, leaves the fan-out and stops the
// actor; afterwards every operation fails with ObjectDisposedError naming "IbTradingActor" and
// sends nothing. The destructor also leaves the fan-out and waits for the actor thread to end,
// so it must not run on that thread (never drop the last reference in a direct receiver of the
// session's signals). The gateway is kept alive as long as the session.
class TradingSession final : public ITradingSession {
  Q_OBJECT

 public:
  TradingSession(std::shared_ptr<IIbGateway> gateway, std::shared_ptr<IbOrderFanOut> fan_out,
                 std::string account, int32_t client_id, int64_t con_id,
                 InstrumentPtr trade_instrument, int32_t max_quantity, QObject* parent = nullptr);
  ~TradingSession() override;
  TradingSession(const TradingSession&) = delete;
  TradingSession& operator=(const TradingSession&) = delete;

  bool IsSimulated() const override { return false; }
  SessionKind Kind() const override { return SessionKind::Ibkr; }
  std::string Account() const override { return account_; }
  InstrumentPtr TradeInstrument() const override { return instrument_; }
  int32_t MaxQuantity() const override { return max_quantity_; }
  bool Armed() const override { return armed_.load(); }
  std::optional<TradingSnapshot> Latest() const override { return actor_->Latest(); }

  QFuture<void> SetArmedAsync(bool armed) override;
  QFuture<Order> PlaceAsync(Side side, OrderKind kind, double price, int32_t quantity,
                            bool protective, std::optional<std::string> strategy_key) override;
  QFuture<void> CancelAsync(int32_t order_id) override;
  QFuture<void> ModifyAsync(int32_t order_id, double price) override;
  QFuture<BreakEvenResult> BreakEvenAsync(std::optional<double> bid, std::optional<double> ask,
                                          int32_t offset_ticks) override;
  QFuture<void> CloseAllAsync() override;
  // Idempotent: a second call returns the first one's future.
  QFuture<void> DisposeAsync() override;

 private:
  std::unique_ptr<IbOrderRouter> BuildRouter(IbOrderRouter::SnapshotCallback on_snapshot,
                                             int32_t client_id, int32_t con_id);

  const std::shared_ptr<IIbGateway> gateway_;
  const std::shared_ptr<IbOrderFanOut> fan_out_;
  const std::string account_;
  const InstrumentPtr instrument_;
  const int32_t max_quantity_;
  std::atomic<bool> armed_{false};
  // Set once disposal starts: arming requests queued behind the disarming one are refused.
  std::atomic<bool> closing_{false};
  std::mutex disposal_mutex_;
  std::optional<QFuture<void>> disposal_;
  std::shared_ptr<IbTradingActor> actor_;  // last: its router refers to everything above
};

}  // namespace vc::core
