/*
 * Turns a click on the arming switch into a SetArmedAsync call on the panel's session. A simulated
 * session, or any disarming, goes straight to Switch; arming another session first passes the risk
 * notice and then a confirmation in AskThenArm, and a refusal ends in Decline. Switch works
 * through the panel's ActionRunner, whereas sessions that have just opened go through ArmIfWanted
 * and ArmAsync, which bypass the runner and report to the log. Both paths share wanted_.
 */
#include "VelmorinCharts.App/trading/PanelArming.h"

#include <QPointer>
#include <QWidget>
#include <utility>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "core/trading/ActionMessages.h"
#include "core/trading/ArmingRules.h"
#include "core/trading/SessionFutures.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/ExceptionText.h"

namespace vc::app {

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PanelArming::PanelArming(QAbstractButton* toggle, ActionRunner* runner, Hooks hooks,
                         QObject* parent)
    : QObject(parent), toggle_(toggle), runner_(runner), hooks_(std::move(hooks)) {}

QFuture<void> PanelArming::ToggleArmedAsync() {
  const std::shared_ptr<core::ITradingSession> session = hooks_.Session();
  if (!session) return core::CompletedFuture();
  // The click has already flipped the toggle, so its checked state is the request, not the
  // session's present state.
  const bool wanted = toggle_->isChecked();
  if (wanted && !session->IsSimulated()) return AskThenArm(session);
  return Switch(session, wanted);
}

QFuture<void> PanelArming::AskThenArm(const std::shared_ptr<core::ITradingSession>& session) {
  QWidget* window = toggle_->window();
  if (window == nullptr || !window->isVisible()) {
    Decline();
    return core::CompletedFuture();
  }
  // Becomes null if the window is destroyed while the risk notice is open, so that the
  // confirmation is not asked over a dead owner.
  QPointer<QWidget> owner(window);
  // The account and label are copied once so that both questions name the same ones, even if the
  // panel changes between them.
  const std::string account = session->Account();
  const std::string label = hooks_.ContractLabel();
  const QFuture<bool> risk_accepted = LegalGate::EnsureOrderRiskAsync(
      window, QString::fromStdString(core::ArmingRules::RiskAccount(account, label)));
  // The inner handler returns a future of its own, which unwrap flattens. Without acceptance, or
  // without the window, the answer is false and no confirmation appears.
  const QFuture<bool> answered =
      core::ContinueOn(this, risk_accepted, [this, owner, account, label](bool accepted) {
        if (!accepted || !owner) return QtFuture::makeReadyFuture(false);
        const bool real = hooks_.IsRealAccount();
        return ConfirmDialog::AskAsync(
            owner, Text(core::ArmingRules::ConfirmTitle),
            QString::fromStdString(core::ArmingRules::Confirmation(real, account, label)),
            Text(core::ArmingRules::ConfirmAction), real);
      }).unwrap();
  // Taking the future rather than its value lets result() rethrow a failure of either question
  // here, where Decline can show it.
  return core::ContinueOn(this, answered,
                          [this, session](QFuture<bool> answer) {
                            bool confirmed = false;
                            try {
                              confirmed = answer.result();
                            } catch (...) {
                              Decline(std::current_exception());
                              return core::CompletedFuture();
                            }
                            if (!confirmed) {
                              Decline();
                              return core::CompletedFuture();
                            }
                            // The user confirmed this session; another one that took its place
                            // meanwhile is not armed on that answer.
                            if (hooks_.Session() != session) {
                              hooks_.Refresh();
                              return core::CompletedFuture();
                            }
                            return Switch(session, true);
                          })
      .unwrap();
}

QFuture<void> PanelArming::Switch(const std::shared_ptr<core::ITradingSession>& session,
                                  bool armed) {
  // Set before the call and not undone if it fails: this is the user's wish, which ArmIfWanted
  // reads for later sessions, not the session's actual state.
  wanted_ = armed;
  return runner_->RunAsync([session, armed] { return session->SetArmedAsync(armed); },
                           Text(core::ArmingRules::Result(armed)));
}

void PanelArming::Decline(const std::exception_ptr& failure) {
  toggle_->setChecked(false);
  if (failure)
    hooks_.ShowMessage(QString::fromStdString(core::ActionMessages::ForFailure(failure)));
}

void PanelArming::ArmIfWanted(const std::shared_ptr<core::ITradingSession>& session) {
  const bool simulated = session->IsSimulated();
  // The stored acceptance is consulted only for a wanted, non-simulated session. With wanted_ true
  // and a simulated session, the rule receives true, true, false, so accepted being false there
  // does not mean that the user refused.
  const bool accepted = wanted_ && !simulated && LegalGate::Acceptance().OrderRiskAccepted();
  switch (core::ArmingRules::ForNewSession(wanted_, simulated, accepted)) {
    case core::ArmingRules::OnOpen::Nothing:
      return;
    case core::ArmingRules::OnOpen::ForgetWanted:
      // Later sessions are then judged with wanted_ false until Switch or SetWanted raises it
      // again.
      wanted_ = false;
      return;
    case core::ArmingRules::OnOpen::Arm:
      ArmAsync(session);
      return;
  }
}

void PanelArming::ArmAsync(const std::shared_ptr<core::ITradingSession>& session) {
  // Account and symbol are read before the call, so the log names what was armed even if the
  // session has changed by the time it settles. A session without an instrument gives an empty
  // symbol.
  const std::string account = session->Account();
  const core::InstrumentPtr instrument = session->TradeInstrument();
  const std::string symbol = instrument ? instrument->Symbol : std::string();
  WhenSettled(session->SetArmedAsync(true), this,
              [this, account, symbol](const QFuture<void>&, const std::exception_ptr& failure) {
                if (failure) {
                  core::AppLog::Warning(
                      core::ArmingRules::ArmOnOpenFailed(account, core::ExceptionMessage(failure)));
                  return;
                }
                core::AppLog::Info(core::ArmingRules::ArmedOnOpen(account, symbol));
                // Queued so that the redraw runs from the event loop, after this handler has
                // returned.
                QMetaObject::invokeMethod(
                    this, [this] { hooks_.Refresh(); }, Qt::QueuedConnection);
              });
}

}  // namespace vc::app
