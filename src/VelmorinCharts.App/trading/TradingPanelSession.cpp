#include <utility>

#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/util/AppLog.h"
#include "core/util/ExceptionText.h"

namespace vc::app {

void TradingPanel::InstallSession(std::shared_ptr<core::ITradingSession> session,
                                  SessionOrigin origin) {
  origin_ = std::move(origin);
  // Ahead of the queued subscribers, so the plans find each snapshot when the panel hears of it.
  published_.Follow(*session);
  // Its order ids start afresh, and nothing sent to the session before is on its way here.
  bracket_plans_.ForgetSeenOrders();
  sent_exits_.Clear();
  Subscribe(session);
  session_ = std::move(session);
  paper_session_.Store(std::dynamic_pointer_cast<core::SimulatedTradingSession>(session_));
  arming_->ArmIfWanted(session_);
  SetMessage(QString());
  Refresh();
}

bool TradingPanel::IsRealAccount() const {
  if (origin_.GroupIsReal) return *origin_.GroupIsReal;
  if (origin_.RithmicAccount) return origin_.RithmicAccount->IsPaper() != true;
  return brokers_.Ibkr != nullptr && brokers_.Ibkr->Settings().IsLivePort;
}

bool TradingPanel::IsCurrent(const std::weak_ptr<core::ITradingSession>& session) const {
  const std::shared_ptr<core::ITradingSession> locked = session.lock();
  return locked != nullptr && locked == session_;
}

// Sessions raise their events on their own threads (the paper session even inside its gate), so
// each is queued to the panel's thread; a late event of a session the panel has let go only
// refreshes what is current.
void TradingPanel::Subscribe(const std::shared_ptr<core::ITradingSession>& session) {
  core::ITradingSession* source = session.get();
  const std::weak_ptr<core::ITradingSession> weak = session;
  const std::string account = session->Account();
  connect(
      source, &core::ITradingSession::SnapshotChanged, this, [this] { Refresh(); },
      Qt::QueuedConnection);
  connect(
      source, &core::ITradingSession::ExecutionReported, this,
      [this, weak, account](const core::ExecutionReport& report) {
        if (IsCurrent(weak)) {
          emit ExecutionReported(report);
        } else {
          core::AppLog::Warning("Ejecucion de la sesion ya cerrada " + account + ": " +
                                core::ToString(report));
        }
      },
      Qt::QueuedConnection);
  connect(
      source, &core::ITradingSession::Faulted, this,
      [this, weak, account](const std::exception_ptr& error) {
        if (IsCurrent(weak)) {
          SetMessage(QString::fromStdString("Error interno: " + core::ExceptionMessage(error)));
        } else {
          core::AppLog::Warning("Fallo de la sesion ya cerrada " + account, error);
        }
      },
      Qt::QueuedConnection);
  // The log line is written at once, on the session's thread; the panel hears of it queued.
  connect(
      source, &core::ITradingSession::OrderRejected, source,
      [](const std::string& text) { core::AppLog::Warning(text); }, Qt::DirectConnection);
  connect(
      source, &core::ITradingSession::OrderRejected, this,
      [this, weak](const std::string& text) {
        if (!IsCurrent(weak)) return;
        const QString shown = QString::fromStdString(text);
        SetMessage(shown);
        emit ChartOrderRejected(shown);
      },
      Qt::QueuedConnection);
}

// Also run right after every order the panel places or moves on a paper session: an order the
// quote already reaches fills at the chart's price of that moment, the one the user saw, and not
// at the next reading of the quote timer, up to 250 ms (and a busy UI thread) later.
void TradingPanel::FeedQuoteToPaperSession() {
  if (replay_clock_) return;
  auto* paper = dynamic_cast<core::SimulatedTradingSession*>(session_.get());
  if (paper == nullptr || !chart_snapshot_) return;
  const core::ChartSnapshotPtr chart = chart_snapshot_();
  if (!chart) return;
  paper->FeedQuote(chart->Bid, chart->Ask);
}

}  // namespace vc::app
