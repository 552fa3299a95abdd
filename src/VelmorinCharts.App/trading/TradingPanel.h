#pragma once

#include <QFrame>
#include <QFuture>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/trading/ActionRunner.h"
#include "VelmorinCharts.App/trading/DestinationList.h"
#include "VelmorinCharts.App/trading/PanelArming.h"
#include "VelmorinCharts.App/trading/SessionOpenings.h"
#include "VelmorinCharts.App/trading/SessionOrigin.h"
#include "VelmorinCharts.App/trading/TradingPanelControls.h"
#include "core/app/ChartSource.h"
#include "core/marketdata/ChartSnapshot.h"
#include "core/marketdata/Tick.h"
#include "core/settings/Preferences.h"
#include "core/trading/BracketHelpers.h"
#include "core/trading/BracketPlans.h"
#include "core/trading/BreakEvenWatch.h"
#include "core/trading/BrokerPorts.h"
#include "core/trading/ExecutionReport.h"
#include "core/trading/GroupSessionKey.h"
#include "core/trading/IStrategyTradingPort.h"
#include "core/trading/ITradingSession.h"
#include "core/trading/PublishedSnapshots.h"
#include "core/trading/SentExits.h"
#include "core/trading/SimulatedTradingSession.h"
#include "core/trading/TradingDestinations.h"
#include "core/util/AtomicSharedPtr.h"

namespace vc::core {
class ChartEngine;
}  // namespace vc::core

namespace vc::app {

// The order ticket of one chart pane, titled "Operativa": it shows where its orders go (paper,
// IBKR, Rithmic or a copy group), the position, the open result and the working orders of its
// session, and runs every order action through one runner. It composes the controls, the arming
// switch and the runner; everything here runs on the UI thread, and every session event is
// queued to it first. Strategies reach their broker through it as their trading port.
class TradingPanel : public QFrame, public core::IStrategyTradingPort {
  Q_OBJECT

 public:
  using ChartSnapshotSource = std::function<core::ChartSnapshotPtr()>;

  using SessionOrigin = vc::app::SessionOrigin;

  // chart_snapshot gives the latest publication of the pane's chart engine (or none): the
  // panel's only source of last price, bid and ask. Without destinations the panel offers no
  // copy groups.
  TradingPanel(core::BrokerPorts brokers, ChartSnapshotSource chart_snapshot,
               core::TradingDestinations* destinations = nullptr, QWidget* parent = nullptr);
  // An opening still in flight outlives the panel and closes what it opens.
  ~TradingPanel() override;

  const std::shared_ptr<core::ITradingSession>& Session() const override { return session_; }
  const core::BracketPlans& BracketPlans() const { return bracket_plans_; }
  const std::optional<core::BreakEvenWatch>& PositionBreakEvenWatch() const {
    return position_watch_;
  }
  const TradingPanelControls::TradeButtonSet& TradeButtons() const {
    return controls_.TradeButtons;
  }
  const TradingPanelControls& Controls() const { return controls_; }
  // Whether the open session trades real money: any member of a copy group, a Rithmic account not
  // known to be a paper one, or else an IBKR connection on a live port.
  bool IsRealAccount() const;
  bool WantsArming() const { return arming_->Wanted(); }
  // The pane's chart instrument; set by the chart window before it calls Rebind.
  const core::InstrumentPtr& Instrument() const { return instrument_; }
  void SetInstrument(core::InstrumentPtr instrument) { instrument_ = std::move(instrument); }
  // Instrument, or the contract it is traded through while cross trading; none without one.
  core::InstrumentPtr TradeInstrument() const;
  // Whether the chart window still picks the destination that matches its data source.
  bool FollowsChartSource() const { return destination_list_->FollowsChartSource(); }
  // The account named in the journal and in notifications.
  std::string AccountLabel() const;

  void ApplyPreferences(const core::Preferences& preferences);
  void Refresh();
  void RefreshPnl();
  // The open result follows every new quote the pane's chart engine publishes, at once, so that
  // it reads as the chart's position line does.
  void FollowChartPublications(const core::ChartEngine& engine);
  void SetMessage(const QString& text);

  // Destinations and the session's lifecycle (TradingPanelDestinations.cpp). Rebind opens, keeps
  // or closes the session for the destination and the trade instrument; its future ends with the
  // opening it started.
  QFuture<void> Rebind();
  // The chart's data source changed while the panel follows it.
  void SelectDestination(core::ChartSource kind);
  // Trades on a fresh replay paper account stamped with the replay's clock, from now on.
  QFuture<void> UseReplayAccount(core::SimulatedTradingSession::Clock clock);
  // The replay's trades, each a quote for a paper session; callable from any thread.
  void FeedReplayTicks(const std::vector<core::Tick>& ticks);
  // Closes the open session; never fails.
  QFuture<void> CloseSessionAsync();
  // The window closes: no more events, timers or openings, and the session is closed; ends once
  // the openings in flight have ended too, each having closed what it opened.
  QFuture<void> ShutDownAsync();

  // The end of every session opening: the session becomes the panel's, its events are
  // subscribed, it is armed when wanted and the panel shows it.
  void InstallSession(std::shared_ptr<core::ITradingSession> session, SessionOrigin origin);

  // Runs one order action unless another is running (see ActionRunner); never fails.
  QFuture<void> RunAsync(const ActionRunner::Action& action,
                         const std::optional<QString>& success_text);
  // The user clicked the arming toggle.
  QFuture<void> ToggleArmedAsync();

  // Order entry. Prices come from the chart's latest quote; entries sent while flat with "Con SL
  // y TP" checked get a stop/target plan. Each runs through the runner; chart requests that
  // cannot run are reported through ChartOrderRejected.
  QFuture<void> SendLimitAsync(core::Side side, bool aggressive);
  QFuture<void> SendMarketAsync(core::Side side);
  // Without an offset, the "Stop a BE +" box gives it.
  QFuture<void> BreakEvenAsync(std::optional<int32_t> offset_ticks = std::nullopt);
  QFuture<void> CloseAllAsync(bool confirm) override;
  // The hot keys do what their button does, and nothing while it is disabled.
  QFuture<void> SendLimitFromHotkeyAsync(core::Side side, bool aggressive);
  QFuture<void> SendMarketFromHotkeyAsync(core::Side side);
  QFuture<void> BreakEvenFromHotkeyAsync();
  QFuture<void> CloseAllFromHotkeyAsync();
  QFuture<void> CancelOrdersFromHotkeyAsync();
  QFuture<void> PlaceFromChartAsync(core::Side side, core::OrderKind kind, double price);
  QFuture<void> MoveOrderFromChartAsync(int32_t order_id, double price);
  // Never dropped: while another action runs it waits for it. Cancelling the one stop of an open
  // position asks first.
  QFuture<void> CancelOrderAsync(int32_t order_id);

  // The strategy trading port: neither waits for nor blocks the runner, and writes no message.
  QFuture<core::StrategyEntryResult> PlaceStrategyEntryAsync(const std::string& strategy_key,
                                                             core::Side side, core::OrderKind kind,
                                                             double entry, double stop,
                                                             double target,
                                                             int32_t quantity) override;
  QFuture<std::optional<std::string>> CancelStrategyEntryAsync(int32_t order_id) override;
  QMetaObject::Connection SubscribeExecutions(
      QObject* receiver, std::function<void(const core::ExecutionReport&)> handler) override;

  // Brackets on the chart: moves or removes ("none") a leg of a plan, or, for plan id 0, of the
  // open position ("SL" and "TP" are placed as orders, "BE" arms the position's break even).
  void SetPlanLeg(int32_t plan_id, const std::string& leg, std::optional<double> price);
  // Runs every second: moves the stop to break even once the market reaches the watch's trigger.
  void CheckBreakEvenWatch();
  // The monotonic seconds the bracket plans are timed with; tests give their own.
  void SetPlanClock(std::function<double()> clock);
  // Forgets every bound plan and the position's break-even watch.
  void DiscardAllPlans();

 signals:
  // After every Refresh; the chart redraws its trading lines from the session and the plans.
  void StateChanged();
  // Once per execution of the open session.
  void ExecutionReported(const vc::core::ExecutionReport& report);
  // A broker rejected an order, or an order asked from the chart could not be sent.
  void ChartOrderRejected(const QString& text);
  // The user switched "Con SL y TP".
  void BracketEnabledChanged(bool enabled);

 private:
  // Destinations (TradingPanelDestinations.cpp).
  void WireDestinations();
  void RebuildDestinationChoices();
  void ReloadGroups();
  QFuture<void> RebindRithmic();
  QFuture<void> RebindGroup(const core::CopyGroup& group);
  // Leaves the panel without session, giving up any opening in flight.
  QFuture<void> CloseAndRefresh();

  void Subscribe(const std::shared_ptr<core::ITradingSession>& session);
  bool IsCurrent(const std::weak_ptr<core::ITradingSession>& session) const;
  void OnBracketSwitch(bool enabled);
  void FeedQuoteToPaperSession();
  // Revalues the open result when the chart's quote is no longer the one it was valued at.
  void OnChartPublished();

  // Order entry (TradingPanelOrders.cpp).
  struct EntryInputs {
    int32_t Quantity = 1;
    bool PlanWanted = false;
    int32_t StopTicks = 0;
    int32_t TargetTicks = 0;
    int32_t TriggerTicks = 0;
    int32_t OffsetTicks = 0;
  };
  void WireOrderControls();
  EntryInputs ReadEntryInputs() const;
  // Places an entry through the runner and plans its bracket when wanted; the plan is measured
  // from plan_price when given (a market order), else from the placed order's price.
  QFuture<void> RunEntryAsync(core::Side side, core::OrderKind kind, double price,
                              std::optional<double> plan_price, const EntryInputs& inputs,
                              const QString& success_text);
  QFuture<void> RunCloseAllAsync(const std::shared_ptr<core::ITradingSession>& session);
  // Cancels the order once the runner is free, unless it is no longer working by then.
  QFuture<void> RunCancelAsync(const std::shared_ptr<core::ITradingSession>& session,
                               int32_t order_id);
  struct Quote {
    std::optional<double> Bid;
    std::optional<double> Ask;

    bool operator==(const Quote&) const = default;
  };
  Quote ChartQuote() const;
  // The trade instrument's tick, 0 without one.
  double TickSize() const;
  double RoundToTick(double price) const;

  // Brackets (TradingPanelBrackets.cpp).
  void PlanBracket(const core::Order& entry, const EntryInputs& inputs);
  double PlanNow() const;
  void ObservePlans();
  // Drops, with a message, the plans whose entry the session never listed.
  void DropUnseenPlans();
  void ProcessPlans(const std::shared_ptr<core::ITradingSession>& session,
                    const std::optional<core::TradingSnapshot>& snapshot);
  QFuture<void> PlaceExitsAsync(const std::shared_ptr<core::ITradingSession>& session,
                                const core::Bracket& plan, std::vector<core::ExitOrder> exits);
  void SetPositionLeg(const std::string& leg, std::optional<double> price);
  void SetPositionBreakEven(std::optional<double> price);
  QFuture<void> PlacePositionExitFromChartAsync(const std::string& leg, double price);
  void RejectFromChart(const std::string& text);
  std::optional<std::string> BracketOffsetError() const;
  void ShowOffsetError(const std::optional<std::string>& error);

  const core::BrokerPorts brokers_;
  const ChartSnapshotSource chart_snapshot_;
  core::TradingDestinations* const destinations_;
  TradingPanelControls controls_;
  ActionRunner* runner_;
  PanelArming* arming_;
  DestinationList* destination_list_;
  SessionOpenings* openings_;
  core::InstrumentPtr instrument_;
  bool cross_trading_ = true;
  // The copy-group session asked for last; the group reopens only when it changes.
  std::optional<core::GroupSessionKey> group_key_;
  // The open session when it is a paper one, for the replay's thread.
  core::AtomicSharedPtr<core::SimulatedTradingSession> paper_session_;

  std::shared_ptr<core::ITradingSession> session_;
  SessionOrigin origin_;
  core::BracketPlans bracket_plans_;
  // The exits of filled plans sent to the session and not listed by it yet.
  core::SentExits sent_exits_;
  std::function<double()> plan_clock_;
  // Every snapshot the open session publishes, in order, for the plans to observe.
  core::PublishedSnapshots published_;
  std::optional<core::BreakEvenWatch> position_watch_;
  // Set when the panel trades on a replay's paper account; every paper session then uses it.
  std::optional<core::SimulatedTradingSession::Clock> replay_clock_;
  // The quote the open result line was valued at.
  Quote valued_quote_;
  // The offset error the message line shows, until another message replaces it.
  std::optional<QString> shown_offset_error_;
  bool preferences_applied_ = false;
  bool applying_preferences_ = false;

  QTimer pnl_timer_;
  QTimer quote_timer_;
};

}  // namespace vc::app
