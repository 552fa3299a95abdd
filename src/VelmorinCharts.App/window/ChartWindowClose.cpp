/*
 * Decides whether a chart window may close, asks the user when needed and carries out the answer.
 * closeEvent refuses a close that needs an answer and starts a dialog; the dialog's continuation
 * clears asking_, sets close_confirmed_ if the user agreed and calls close() again. Callers of
 * CloseForAsync who arrive while a question is open wait on promises settled after that. All this
 * relies on the flags being changed in that order.
 */
#include <QCloseEvent>
#include <QPromise>
#include <QStringList>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/shell/ExitDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/trading/CloseGuard.h"
#include "core/trading/SessionFutures.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

namespace {

// The question's answer runs in a continuation whose future nobody reads: its failure is logged
// as one of the UI thread, or the answer would silently do nothing.
void LogFailure(QObject* context, QFuture<void> answered) {
  // A handler without parameters takes any exception type, and std::current_exception() is valid
  // only inside it.
  answered.onFailed(context, [] {
    core::AppLog::Uncaught(core::UncaughtWhere::UiThread, std::current_exception());
  });
}

}  // namespace

// close() runs closeEvent before it returns, so the reason is needed only during the call. It is
// then put back to WindowClosing, the value closeEvent sees when the user closes the window
// directly.
bool ChartWindow::CloseFor(WindowCloseReason reason) {
  close_reason_ = reason;
  const bool closed = close();
  close_reason_ = WindowCloseReason::WindowClosing;
  return closed;
}

// Yields true at once if the window closed, false at once if it was refused with no question open,
// and otherwise a future that waits for the answer.
QFuture<bool> ChartWindow::CloseForAsync(WindowCloseReason reason) {
  if (CloseFor(reason)) return core::CompletedFuture(true);
  if (!asking_) return core::CompletedFuture(false);
  auto waiter = std::make_shared<QPromise<bool>>();
  waiter->start();
  close_waiters_.push_back(waiter);
  return waiter->future();
}

void ChartWindow::SettleCloseWaiters() {
  // The list is emptied before any promise is finished, so a continuation that asks for another
  // close adds to a fresh list, not to the one being walked.
  for (const std::shared_ptr<QPromise<bool>>& waiter : std::exchange(close_waiters_, {})) {
    // Read after the answer has been carried out, so waiters learn whether the window is really
    // going away, not just what was clicked.
    waiter->addResult(disposing_);
    waiter->finish();
  }
}

std::optional<QString> ChartWindow::CloseWarning() const {
  if (!trading_panel_) return std::nullopt;
  // Each order is paired with its session because several panels may report orders, and
  // DistinctOrders needs to know where each came from. One non-simulated session sets real for the
  // whole warning, even if that session has no orders.
  std::vector<core::SessionOrder> pairs;
  bool real = false;
  for (const TradingPanel* panel : AllTradingPanels()) {
    const std::shared_ptr<core::ITradingSession>& session = panel->Session();
    if (!session) continue;
    if (!session->IsSimulated()) real = true;
    const std::optional<core::TradingSnapshot> snapshot = session->Latest();
    if (!snapshot || !snapshot->Orders) continue;
    for (const core::Order& order : *snapshot->Orders) pairs.push_back({session.get(), order});
  }
  const std::vector<core::Order> orders = core::CloseGuard::DistinctOrders(pairs);
  const std::optional<std::string> warning = core::CloseGuard::WarningFor(orders, real);
  if (!warning) return std::nullopt;
  return QString::fromStdString(*warning);
}

// True only with a live IBKR port and at least one panel on a non-simulated session. Open orders
// play no part; the result is handed to the dialogs.
bool ChartWindow::CloseIsDangerous() const {
  if (ibkr_ == nullptr || !ibkr_->Settings().IsLivePort()) return false;
  for (const TradingPanel* panel : AllTradingPanels()) {
    const std::shared_ptr<core::ITradingSession>& session = panel->Session();
    if (session && !session->IsSimulated()) return true;
  }
  return false;
}

// The first close of a window that would leave orders behind, and the user's close of the main
// window, is refused and turned into a question asked with open(): nothing waits here. A positive
// answer sets CloseConfirmed and closes again, which passes.
void ChartWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (disposing_) return;
  if (asking_) {
    // Asked again while the question shows: the answer decides.
    event->ignore();
    return;
  }
  if (!close_confirmed_) {
    // Only a window given other_windows_ can end the application, and only when no other reason
    // was passed through CloseFor. Such an exit asks even without warnings.
    const bool exiting =
        static_cast<bool>(other_windows_) && close_reason_ == WindowCloseReason::WindowClosing;
    std::vector<QPointer<ChartWindow>> others;
    if (exiting) {
      for (ChartWindow* window : other_windows_()) others.emplace_back(window);
    }
    QStringList warnings;
    if (std::optional<QString> own = CloseWarning()) warnings << *own;
    for (const QPointer<ChartWindow>& other : others) {
      if (std::optional<QString> warning = other->CloseWarning()) warnings << *warning;
    }
    if (exiting || !warnings.isEmpty()) {
      event->ignore();
      if (exiting) {
        const QString head =
            others.empty()
                ? QStringLiteral("Se cerrará la aplicación.")
                : QStringLiteral("Se cerrarán también las otras %1 ventana(s) y la aplicación.")
                      .arg(others.size());
        warnings.prepend(head);
        LogFailure(this, ConfirmExitAsync(warnings.join(QStringLiteral("\n\n")), others));
      } else {
        // Without an exit, others is empty, so the list holds just this window's own warning and
        // front() is the whole message.
        LogFailure(this, ConfirmCloseAsync(QStringLiteral("Órdenes activas"), warnings.front(),
                                           QStringLiteral("Cerrar de todos modos"), {}));
      }
      return;
    }
  }
  event->accept();
  emit Closed();
  // The flag is set only while StartDisposal runs, letting code reached from there tell that it is
  // inside closeEvent.
  in_close_event_ = true;
  StartDisposal();
  in_close_event_ = false;
}

QFuture<void> ChartWindow::ConfirmExitAsync(const QString& message,
                                            std::vector<QPointer<ChartWindow>> others) {
  asking_ = true;
  return core::ContinueOn(this, ExitDialog::AskAsync(this, message, CloseIsDangerous()),
                          [this, others = std::move(others)](QFuture<ExitChoice> answered) {
                            // Cleared before FinishExit, whose close() re-enters closeEvent; with
                            // asking_ still set that close would be refused.
                            asking_ = false;
                            FinishExit(answered.result(), others);
                            SettleCloseWaiters();
                          });
}

QFuture<void> ChartWindow::ConfirmCloseAsync(const QString& title, const QString& message,
                                             const QString& confirm_text,
                                             std::vector<QPointer<ChartWindow>> others) {
  asking_ = true;
  return core::ContinueOn(
      this, ConfirmDialog::AskAsync(this, title, message, confirm_text, CloseIsDangerous()),
      [this, others = std::move(others)](QFuture<bool> answered) {
        asking_ = false;
        FinishClose(answered.result(), others);
        SettleCloseWaiters();
      });
}

void ChartWindow::FinishExit(ExitChoice choice, const std::vector<QPointer<ChartWindow>>& others) {
  if (choice == ExitChoice::Cancel) return;
  close_confirmed_ = true;
  if (choice == ExitChoice::SaveAndExit) {
    // Sent while this window and the others are still open, before any of them is closed below.
    emit MainCloseConfirmed();
  } else {
    emit MainCloseDiscarded();
  }
  for (const QPointer<ChartWindow>& other : others) {
    // A window may have been destroyed while the question was open; its QPointer is then null.
    if (!other) continue;
    // Set first, so the other window closes without asking a question of its own.
    other->close_confirmed_ = true;
    other->close();
  }
  close();
}

void ChartWindow::FinishClose(bool confirmed, const std::vector<QPointer<ChartWindow>>& others) {
  // close_confirmed_ stays false on refusal, so the next attempt to close asks again.
  if (!confirmed) return;
  close_confirmed_ = true;
  if (other_windows_) emit MainCloseConfirmed();
  for (const QPointer<ChartWindow>& other : others) {
    if (!other) continue;
    other->close_confirmed_ = true;
    other->close();
  }
  close();
}

}  // namespace vc::app
