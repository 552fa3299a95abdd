#pragma once

#include <QDateTime>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/trading/ITradingSession.h"
#include "core/trading/PaperBroker.h"

namespace vc::core {

// The session of paper trading and of replay over one PaperBroker. Every call may come from any
// thread: the broker, the clock, the last quote and the publication are guarded by one gate.
// SnapshotChanged is raised inside the gate and ExecutionReported after leaving it, both on the
// calling thread; Faulted and OrderRejected are never raised. The gate is re-entrant, so a
// directly connected receiver may call back into the session.
class SimulatedTradingSession final : public ITradingSession {
  Q_OBJECT

 public:
  static constexpr std::string_view PaperAccount = "SIMULADO";
  static constexpr std::string_view ReplayAccount = "Replay";

  using Clock = std::function<QDateTime()>;

  // The last quote its owner saw; close-all fills against it.
  struct Quote {
    std::optional<double> Bid;
    std::optional<double> Ask;
    bool operator==(const Quote&) const = default;
  };

  // Armed from the start; publishes nothing until the first change.
  SimulatedTradingSession(InstrumentPtr trade_instrument, int32_t max_quantity,
                          std::string account = std::string(PaperAccount),
                          QObject* parent = nullptr);

  bool IsSimulated() const override { return true; }
  SessionKind Kind() const override { return SessionKind::Paper; }
  std::string Account() const override { return account_; }
  InstrumentPtr TradeInstrument() const override { return instrument_; }
  int32_t MaxQuantity() const override { return max_quantity_; }
  bool Armed() const override { return armed_.load(); }
  std::optional<TradingSnapshot> Latest() const override;

  QFuture<void> SetArmedAsync(bool armed) override;
  QFuture<Order> PlaceAsync(Side side, OrderKind kind, double price, int32_t quantity,
                            bool protective, std::optional<std::string> strategy_key) override;
  QFuture<void> CancelAsync(int32_t order_id) override;
  QFuture<void> ModifyAsync(int32_t order_id, double price) override;
  QFuture<BreakEvenResult> BreakEvenAsync(std::optional<double> bid, std::optional<double> ask,
                                          int32_t offset_ticks) override;
  QFuture<void> CloseAllAsync() override;
  QFuture<void> DisposeAsync() override;

  // Feeds one quote to the broker; its fills are published and then reported (SIM-1, SIM-2, ...).
  void OnQuote(std::optional<double> bid, std::optional<double> ask);
  // Stores the quote as LastQuote and feeds it to the broker in one step, so that a close-all
  // from another thread never fills against a quote older than the fills it has seen.
  void FeedQuote(std::optional<double> bid, std::optional<double> ask);

  // The time stamped on executions; the current UTC time unless a replay sets its own clock.
  void SetClock(Clock clock);
  Quote LastQuote() const;
  void SetLastQuote(std::optional<double> bid, std::optional<double> ask);

 private:
  void TakeQuote(std::optional<double> bid, std::optional<double> ask, bool as_last_quote);
  void PublishLocked();
  std::vector<ExecutionReport> ReportsLocked(const std::vector<Fill>& fills);
  void Report(const std::vector<ExecutionReport>& reports);

  const InstrumentPtr instrument_;
  const int32_t max_quantity_;
  const std::string account_;
  std::atomic<bool> armed_{true};

  mutable std::recursive_mutex gate_;
  PaperBroker broker_;
  std::optional<TradingSnapshot> latest_;
  Clock clock_;
  Quote last_quote_;
  int32_t execution_sequence_ = 0;
};

}  // namespace vc::core
