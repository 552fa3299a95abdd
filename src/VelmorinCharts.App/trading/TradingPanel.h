#pragma once

#include <QFrame>
#include <QFuture>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "VelmorinCharts.App/trading/ActionRunner.h"
#include "VelmorinCharts.App/trading/PanelArming.h"
#include "VelmorinCharts.App/trading/TradingPanelControls.h"
#include "core/marketdata/ChartSnapshot.h"
#include "core/settings/Preferences.h"
#include "core/trading/BracketPlans.h"
#include "core/trading/BreakEvenWatch.h"
#include "core/trading/BrokerPorts.h"
#include "core/trading/ExecutionReport.h"
#include "core/trading/ITradingSession.h"
#include "core/trading/SimulatedTradingSession.h"

namespace vc::app {

// The order ticket of one chart pane, titled "Operativa": it shows where its orders go (paper,
// IBKR, Rithmic or a copy group), the position, the open result and the working orders of its
// session, and runs every order action through one runner. It composes the controls, the arming
// switch and the runner; everything here runs on the UI thread, and every session event is
// queued to it first.
class TradingPanel : public QFrame {
  Q_OBJECT

 public:
  using ChartSnapshotSource = std::function<core::ChartSnapshotPtr()>;

  // What an opening knows of the session it hands the panel.
  struct SessionOrigin {
    std::string ContractLabel;                // shown after the account
    std::string Symbol;                       // the trade symbol the session serves
    std::weak_ptr<core::IIbGateway> Gateway;  // an IBKR session's gateway
    std::shared_ptr<core::IRithmicTradingAccount> RithmicAccount;  // a Rithmic session's account
    std::optional<bool> GroupIsReal;  // a copy-group session: whether any member trades real money
  };

  // chart_snapshot gives the latest publication of the pane's chart engine (or none): the
  // panel's only source of last price, bid and ask.
  TradingPanel(core::BrokerPorts brokers, ChartSnapshotSource chart_snapshot,
               QWidget* parent = nullptr);

  const std::shared_ptr<core::ITradingSession>& Session() const { return session_; }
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

  void ApplyPreferences(const core::Preferences& preferences);
  void Refresh();
  void RefreshPnl();
  void SetMessage(const QString& text);

  // The end of every session opening: the session becomes the panel's, its events are
  // subscribed, it is armed when wanted and the panel shows it.
  void InstallSession(std::shared_ptr<core::ITradingSession> session, SessionOrigin origin);

  // Runs one order action unless another is running (see ActionRunner); never fails.
  QFuture<void> RunAsync(const ActionRunner::Action& action,
                         const std::optional<QString>& success_text);
  // The user clicked the arming toggle.
  QFuture<void> ToggleArmedAsync();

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
  void Subscribe(const std::shared_ptr<core::ITradingSession>& session);
  bool IsCurrent(const std::weak_ptr<core::ITradingSession>& session) const;
  void OnBracketSwitch(bool enabled);
  void FeedQuoteToPaperSession();

  const core::BrokerPorts brokers_;
  const ChartSnapshotSource chart_snapshot_;
  TradingPanelControls controls_;
  ActionRunner* runner_;
  PanelArming* arming_;

  std::shared_ptr<core::ITradingSession> session_;
  SessionOrigin origin_;
  core::BracketPlans bracket_plans_;
  std::optional<core::BreakEvenWatch> position_watch_;
  // Set when the panel trades on a replay's paper account; every paper session then uses it.
  std::optional<core::SimulatedTradingSession::Clock> replay_clock_;
  bool preferences_applied_ = false;
  bool applying_preferences_ = false;

  QTimer pnl_timer_;
  QTimer quote_timer_;
};

}  // namespace vc::app
