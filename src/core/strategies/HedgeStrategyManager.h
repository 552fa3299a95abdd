#pragma once

#include <QFuture>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/marketdata/ChartSnapshot.h"
#include "core/strategies/HedgeBar.h"
#include "core/strategies/HedgeRealBook.h"
#include "core/strategies/HedgeRealStateStore.h"
#include "core/strategies/HedgeRoute.h"
#include "core/strategies/HedgeSettings.h"
#include "core/strategies/HedgeSettingsStore.h"
#include "core/strategies/HedgeSimulator.h"
#include "core/trading/ExecutionReport.h"
#include "core/util/AsyncGate.h"

namespace vc::core {

// The MES short hedge of the main chart window. It always simulates: each tick rebuilds the
// hedge's bars and hedges from the MES or ES panes when their closed candles or the settings
// changed, and while playing it announces every new opening and closing. With real orders on it
// also sends them through the route, counts its own fills in a book kept in "hedge-real.json"
// (paper fills in a book of their own) and can close the real hedge on request. Starts stopped,
// in simulation, with real orders off. UI thread only; sending batches and the manual close take
// turns through one asynchronous gate.
class HedgeStrategyManager : public QObject {
  Q_OBJECT

 public:
  // The main chart's latest snapshot, then each side pane's, in pane order.
  using Panes = std::function<std::vector<ChartSnapshotPtr>()>;
  using Notifier = std::function<void(const std::string&)>;
  // Unix seconds now.
  using Clock = std::function<double()>;
  // The hedges of entry, exit and context bars; HedgeSimulator::Run unless a test stands in.
  using Simulation = std::function<std::vector<SimulatedHedge>(
      std::span<const HedgeBar> entry, std::span<const HedgeBar> exit,
      std::span<const HedgeBar> context, const HedgeSettings& settings)>;

  // Real signals older than this are not sent to a real account.
  static constexpr double MaxSignalAgeSeconds = 120;
  // A working hedge order older than this is warned about once.
  static constexpr double SlowOrderSeconds = 20;

  // Loads the settings and restores the real book, telling about contracts left from the last
  // run. Without a route real orders are impossible; without a real state store the book starts
  // empty and is never saved.
  HedgeStrategyManager(HedgeSettingsStore settings_store, Panes panes, Notifier notify,
                       std::optional<HedgeRoute> route,
                       std::optional<HedgeRealStateStore> real_state_store, Clock clock = {},
                       Simulation simulation = {}, QObject* parent = nullptr);

  // The periodic step: saves a real book a fill could not save, watches slow orders and
  // recalculates when the panes or the settings changed, else follows the price of open hedges.
  void Tick();
  void Play();
  void Stop();
  // Normalises, applies and saves the settings, then recalculates. A failed save reaches the
  // caller once the new settings are in force and recalculated.
  void Configure(const HedgeSettings& settings);
  // The refusal text, or none once real orders are on.
  std::optional<std::string> EnableRealOrders();
  void DisableRealOrders();
  // Cancels the working hedge orders and buys back what the active book holds; a failure text,
  // or none.
  QFuture<std::optional<std::string>> CloseRealAsync();
  // A fill of the main panel; only the hedge's own fills count.
  void OnExecution(const ExecutionReport& report);

  HedgeStats Stats() const { return HedgeStats::Of(hedges_, price_); }
  double PnlDollars() const;
  // The simulator's book while the route sends to the paper simulator, else the real book.
  const HedgeRealBook& ActiveBook() const;
  const HedgeRealBook& RealBook() const { return real_book_; }
  const HedgeRealBook& SimulatorBook() const { return simulator_book_; }
  const HedgeSettings& Settings() const { return settings_; }
  const std::vector<SimulatedHedge>& Hedges() const { return hedges_; }
  const std::optional<std::string>& Problem() const { return problem_; }
  double Price() const { return price_; }
  double PointValue() const { return point_value_; }
  bool IsPlaying() const { return playing_; }
  bool RealOrdersEnabled() const { return real_orders_; }
  const std::optional<HedgeRoute>& Route() const { return route_; }

  // "0.00" in the invariant culture.
  static std::string Format(double value);

 signals:
  // Something the hedge tab shows changed.
  void Changed();

 private:
  // One signal handed to the real-order road.
  struct Signal {
    double Time = 0;
    bool IsEntry = false;
  };

  HedgeRealBook& ActiveBookFor(const std::optional<HedgeRouteState>& state);
  void Recalculate(std::span<const ChartSnapshotPtr> mes_panes);
  void AnnounceNewSignals();
  class GatePermit;

  // Holds the send gate until the permit is released or its last holder lets go.
  std::shared_ptr<GatePermit> TakePermit();
  QFuture<void> TradeSignalsAsync(std::vector<Signal> batch);
  // One signal of a batch; false when the batch ends there.
  QFuture<bool> TradeSignal(const Signal& signal);
  QFuture<bool> TradeExit(const HedgeRouteState& state, const std::string& label);
  QFuture<bool> SendDecision(const HedgeOrderDecision& decision, const std::string& label);
  // Sends the plan; the failure text, or none once sent.
  QFuture<std::optional<std::string>> SendAsync(const HedgeOrderPlan& plan,
                                                const std::string& label);
  void WatchSlowOrders();
  // Writes the real book; the failure text, or none.
  std::optional<std::string> SaveRealState();
  void Notify(const std::string& text) const;

  HedgeSettingsStore settings_store_;
  Panes panes_;
  Notifier notify_;
  std::optional<HedgeRoute> route_;
  std::optional<HedgeRealStateStore> real_state_store_;
  Clock clock_;
  Simulation simulation_;

  HedgeRealBook real_book_;
  HedgeRealBook simulator_book_;
  AsyncGate send_gate_;
  std::set<double> announced_entries_;
  std::set<double> announced_exits_;
  HedgeSettings settings_;
  std::vector<SimulatedHedge> hedges_;
  std::optional<std::string> problem_;
  double price_ = 0;
  double last_price_ = 0;
  double point_value_ = 5;
  bool playing_ = false;
  bool real_orders_ = false;
  bool slow_warning_given_ = false;
  std::optional<double> working_since_;
  bool computed_ = false;
  std::string last_signature_;
  HedgeSettings last_settings_;
  // A fill changed the real book but its file could not be written: saved again every tick.
  bool real_state_unsaved_ = false;
};

}  // namespace vc::core
