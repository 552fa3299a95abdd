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
  QFuture<void> StopAsync(const std::string& reason);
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
  // Cancels the order of the entry when it is found, ignoring the answer; then forgets it.
  QFuture<void> CancelAndForget(IStrategyTradingPort* panel, const Placed& entry,
                                const OrderList& orders);
  std::optional<int32_t> FindOrder(const Placed& entry, const OrderList& orders) const;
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
