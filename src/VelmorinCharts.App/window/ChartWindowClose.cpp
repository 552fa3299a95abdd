#include <QCloseEvent>

#include "VelmorinCharts.App/shell/ExitDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/util/ContinueOn.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

// A window without working orders closes without asking, except the main window: closing it
// ends the application, so it asks whether to save the workspace first. The question is not
// awaited; its answer closes the windows programmatically, past this guard.
void ChartWindow::closeEvent(QCloseEvent* event) {
  const bool exiting = static_cast<bool>(other_windows_);
  if (close_confirmed_ || !exiting) {
    QWidget::closeEvent(event);
    if (!event->isAccepted()) return;
    window_timer_.stop();
    emit Closed();
    TearDown();
    return;
  }
  event->ignore();
  std::vector<QPointer<ChartWindow>> others;
  for (ChartWindow* window : other_windows_()) others.emplace_back(window);
  const QString head =
      others.empty()
          ? QStringLiteral("Se cerrará la aplicación.")
          : QStringLiteral("Se cerrarán también las otras %1 ventana(s) y la aplicación.")
                .arg(others.size());
  ConfirmExit(head, std::move(others));
}

void ChartWindow::ConfirmExit(const QString& message, std::vector<QPointer<ChartWindow>> others) {
  // The continuation keeps a failure in the future it returns, which nobody reads: log it as a
  // failure of the UI thread, or the answer would silently do nothing.
  core::ContinueOn(
      this, ExitDialog::AskAsync(this, message, false),
      [this, others = std::move(others)](ExitChoice choice) { FinishExit(choice, others); })
      .onFailed(this, [] {
        core::AppLog::Uncaught(core::UncaughtWhere::UiThread, std::current_exception());
      });
}

void ChartWindow::FinishExit(ExitChoice choice, const std::vector<QPointer<ChartWindow>>& others) {
  if (choice == ExitChoice::Cancel) return;
  close_confirmed_ = true;
  if (choice == ExitChoice::SaveAndExit) {
    emit MainCloseConfirmed();
  } else {
    emit MainCloseDiscarded();
  }
  for (const QPointer<ChartWindow>& other : others) {
    if (!other) continue;
    other->close_confirmed_ = true;
    other->close();
  }
  close();
}

// Feeds first, so nothing is posted to an engine that has stopped; then the engines, main chart
// first, the side panes in order and the lower-timeframe window last.
void ChartWindow::TearDown() {
  if (torn_down_) return;
  torn_down_ = true;
  window_timer_.stop();
  disconnect(macro_calendar_changed_);
  disconnect(connections_changed_);
  offline_fallback_->Supersede();
  // A lower-timeframe load still running must not post into the engine disposed below.
  lower_loader_.NextGeneration();
  for (const QMetaObject::Connection& subscription : source_subscriptions_) {
    disconnect(subscription);
  }
  if (gamma_watcher_) gamma_watcher_->Stop();
  if (gamma_) gamma_->Stop();
  for (SidePane* pane : panes_) {
    if (pane->Gamma()) pane->Gamma()->Stop();
  }
  simulated_feed_->Stop();
  if (ibkr_feed_) ibkr_feed_->Stop();
  if (rithmic_feed_) rithmic_feed_->Stop();
  main_engine_->Dispose();
  for (SidePane* pane : panes_) pane->Engine()->Dispose();
  lower_window_->Engine()->Dispose();
  if (own_quotes_) own_quotes_->Dispose();
}

}  // namespace vc::app
