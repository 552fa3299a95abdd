#pragma once

#include <QFuture>
#include <QPromise>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/trading/ITradingSession.h"

namespace vc::test {

// A broker account's session played by the test: it keeps the contract's refusals (disarmed first,
// then the quantity), answers at once unless placements are held back, and lets the test publish
// snapshots and raise its events from any thread, as a broker's threads do. Thread-safe.
class FakeTradingSession final : public core::ITradingSession {
 public:
  // Starts disarmed, as every broker session does.
  FakeTradingSession(std::string account, core::InstrumentPtr instrument, int32_t max_quantity = 5,
                     core::SessionKind kind = core::SessionKind::Ibkr);

  bool IsSimulated() const override { return false; }
  core::SessionKind Kind() const override { return kind_; }
  std::string Account() const override { return account_; }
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
  QFuture<void> DisposeAsync() override;

  // Stores the snapshot as Latest and raises SnapshotChanged on the calling thread.
  void Publish(core::TradingSnapshot snapshot);
  // While held, placements stay pending until ReleasePlacement completes the oldest.
  void HoldPlacements(bool hold);
  void ReleasePlacement();
  int32_t Placements() const { return placements_.load(); }
  // The orders of the placements that reached the session armed, in order.
  std::vector<core::Order> Placed() const;
  // While held, cancels stay pending until ReleaseCancel completes the oldest.
  void HoldCancels(bool hold);
  void ReleaseCancel();
  // While set, every cancel fails with an OrderRefusedException of this text.
  void FailCancels(std::optional<std::string> text);
  // The order ids of the cancels that reached the session armed, in order.
  std::vector<int32_t> Cancels() const;
  // The thread each call of CancelAsync arrived on, armed or not, in order.
  std::vector<std::thread::id> CancelThreads() const;
  // Close-alls that reached the session armed.
  int32_t CloseAlls() const { return close_alls_.load(); }
  bool Disposed() const { return disposed_.load(); }
  // While held, DisposeAsync stays pending (Disposed already true) until ReleaseDispose.
  void HoldDispose(bool hold);
  void ReleaseDispose();

 private:
  std::optional<std::string> Refusal() const;

  const std::string account_;
  const core::InstrumentPtr instrument_;
  const int32_t max_quantity_;
  const core::SessionKind kind_;
  std::atomic<bool> armed_{false};
  std::atomic<int32_t> placements_{0};
  std::atomic<int32_t> close_alls_{0};
  std::atomic<bool> disposed_{false};

  mutable std::mutex mutex_;
  std::optional<core::TradingSnapshot> latest_;
  bool hold_ = false;
  int32_t next_order_id_ = 1;
  std::vector<core::Order> placed_;
  std::deque<std::pair<std::shared_ptr<QPromise<core::Order>>, core::Order>> held_;
  bool hold_cancels_ = false;
  std::optional<std::string> cancel_failure_;
  std::vector<int32_t> cancels_;
  std::vector<std::thread::id> cancel_threads_;
  std::deque<std::shared_ptr<QPromise<void>>> held_cancels_;
  bool hold_dispose_ = false;
  std::shared_ptr<QPromise<void>> held_dispose_;
};

}  // namespace vc::test
