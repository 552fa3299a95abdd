#pragma once

#include <QDateTime>
#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/strategies/AutoStrategySettings.h"
#include "core/strategies/EntryPlan.h"
#include "core/strategies/MadridSession.h"
#include "core/strategies/OrderGuard.h"
#include "core/strategies/StrategyChart.h"
#include "core/trading/ExecutionReport.h"
#include "core/trading/Order.h"
#include "core/trading/StrategyLedger.h"

namespace vc::core {

// Runs one automatic strategy of a chart (Strong OB, or ranges and breakouts): on every timer
// tick it reads the chart's snapshot and its panel's session, plans entries on each newly closed
// candle, sends them through the panel as limit entries with stop and target, keeps the live
// entries within capacity, expires idle ones, cancels what is pending outside the trading hours
// and stops for the day at the daily loss limit. Lives on the UI thread; every asynchronous step
// continues there, and evaluations never overlap.
class StrongObStrategyManager : public QObject {
  Q_OBJECT

 public:
  using ChartProvider = std::function<std::optional<StrategyChart>()>;
  using FundsProvider = std::function<std::optional<double>()>;
  using Notifier = std::function<void(const std::string&)>;
  using SettingsChanged = std::function<void(const AutoStrategySettings&)>;
  using Clock = std::function<QDateTime()>;
  using FastMode = std::function<bool()>;
  // Plans entries from bare closed candles; the strategy's planner unless a test stands in.
  using Planner = std::function<std::vector<EntryPlan>(
      std::span<const FootprintCandle> candles, const StrategyChart& chart,
      const AutoStrategySettings& settings, double tick, std::optional<double> last_price)>;

  // One entry sent and considered alive. OrderId is the id the panel answered with (0 when
  // unknown); the order is found by it, so a re-rounded price never hides it.
  struct Placed {
    double ZoneKey = 0;
    core::Side Side = core::Side::Buy;
    double Entry = 0;
    int32_t PlacedCandle = 0;
    QDateTime PlacedAt;
    int32_t OrderId = 0;

    bool operator==(const Placed&) const = default;
  };

  static constexpr int32_t SlowIntervalMs = 1000;
  static constexpr int32_t FastIntervalMs = 150;

  // clock: the current instant (UTC by default); fast_mode: whether a replay drives the window.
  StrongObStrategyManager(const AutoStrategySettings& settings, ChartProvider chart_provider,
                          FundsProvider funds_provider, Notifier notifier,
                          SettingsChanged settings_changed, Clock clock = {},
                          FastMode fast_mode = {}, Planner planner = {}, QObject* parent = nullptr);

  std::string DisplayName() const;
  bool IsRanges() const;
  std::string Summary() const;
  int32_t Capacity() const;
  const AutoStrategySettings& Settings() const { return settings_; }
  const std::string& Status() const { return status_; }
  bool Running() const { return running_; }
  bool Evaluating() const { return evaluating_; }
  const StrategyLedger& Ledger() const { return ledger_; }
  // Dollars per point of the traded instrument, as the last evaluation found it.
  double PointValue() const { return point_value_; }
  const std::vector<Placed>& PlacedEntries() const { return placed_; }
  const std::vector<EntryPlan>& Queue() const { return queue_; }
  int32_t TimerIntervalMs() const { return timer_.interval(); }

  void Update(const AutoStrategySettings& settings);
  void Play();
  // Stops from outside the evaluation (the row, a removal, a replay rewind): the evaluation in
  // flight sends nothing more and is waited for, then the pending entries are cancelled. When
  // already stopped, the future ends once what is still ending (an evaluation, a stop's cancels)
  // has.
  QFuture<void> StopAsync(const std::string& reason);
  // The window is closing: no evaluation starts again and the one in flight sends nothing more;
  // nothing is cancelled, so the entries stay working. The future ends with that evaluation.
  QFuture<void> StopEvaluatingAsync();
  void ResetForReplay();
  void SetStatus(const std::string& text);
  void OnExecution(const ExecutionReport& report);
  // One timer tick; the timer calls it, tests drive it directly.
  void Tick();
  // Forgets the panels' executions: the strategy was removed from its chart.
  void UnsubscribePanels();

 signals:
  // Something shown in the strategy's row may have changed.
  void Changed();

 private:
  QFuture<void> Evaluate();
  QFuture<void> Proceed(const StrategyChart& chart, const ChartSnapshotPtr& snapshot,
                        IStrategyTradingPort* panel, OrderList orders, int32_t closed, int64_t now);
  // The stop of the daily loss, made by the evaluation itself: it cannot wait for itself.
  QFuture<void> StopFromEvaluation(const std::string& reason);
  // No more timer, queue or sends: every later step of an evaluation sees the strategy stopped.
  void Halt();
  QFuture<void> CancelAndReport(const std::string& reason);
  // Ends once the evaluation in flight and the stop still cancelling have.
  QFuture<void> Settled();
  void CollectPlans(const StrategyChart& chart, const ChartSnapshot& snapshot, int32_t closed);
  QFuture<void> PlaceQueued(IStrategyTradingPort* panel, int32_t last_index, int64_t now,
                            OrderList orders, std::optional<double> last_price);
  // One queued plan; the future tells whether placing goes on with the next one.
  QFuture<bool> PlaceOne(IStrategyTradingPort* panel, const EntryPlan& plan, int32_t last_index,
                         int64_t now, OrderList orders, std::optional<double> last_price);
  QFuture<bool> Send(IStrategyTradingPort* panel, const EntryPlan& plan, int32_t last_index);
  QFuture<void> MakeRoom(IStrategyTradingPort* panel, OrderList orders, int64_t now);
  QFuture<void> Expire(IStrategyTradingPort* panel, int32_t last_index, int64_t now,
                       OrderList orders);
  QFuture<void> CancelAllPending();
  // Cancels the entry's order when there is one (OrderToCancel), ignoring the answer; then
  // forgets the entry.
  QFuture<void> CancelAndForget(IStrategyTradingPort* panel, const Placed& entry,
                                std::optional<int32_t> order_id);
  std::optional<int32_t> FindOrder(const Placed& entry, const OrderList& orders) const;
  // The order to cancel for the entry: the one found, or the id its send answered in the latest
  // evaluation, which the snapshot may not list yet.
  std::optional<int32_t> OrderToCancel(const Placed& entry, const OrderList& orders) const;
  void Subscribe(IStrategyTradingPort* panel);
  void Forget(const Placed& entry);
  void RemoveFromQueue(const EntryPlan& plan);
  int64_t NowMillis() const;
  void Notify(const std::string& text) const;
  void ClearQueue();

  AutoStrategySettings settings_;
  ChartProvider chart_provider_;
  FundsProvider funds_provider_;
  Notifier notifier_;
  SettingsChanged settings_changed_;
  Clock clock_;
  FastMode fast_mode_;
  Planner planner_;

  std::string status_ = "Parada";
  bool running_ = false;
  bool evaluating_ = false;
  // The evaluation in flight, or the latest one (finished); never fails.
  QFuture<void> evaluation_;
  // The latest stop from outside, until its cancels have ended.
  QFuture<void> stopping_;
  // The order ids the sends of the latest evaluation were answered with.
  std::vector<int32_t> answered_ids_;
  std::vector<EntryPlan> queue_;
  std::vector<Placed> placed_;
  OrderGuard guard_;
  StrategyLedger ledger_;
  MadridSession madrid_;
  double point_value_ = 50;
  double tick_size_ = 0;
  int32_t last_planned_candle_ = -1;
  std::optional<int64_t> day_;
  int64_t room_blocked_until_ = std::numeric_limits<int64_t>::min();
  std::map<IStrategyTradingPort*, QMetaObject::Connection> panels_seen_;
  QTimer timer_;
};

}  // namespace vc::core
