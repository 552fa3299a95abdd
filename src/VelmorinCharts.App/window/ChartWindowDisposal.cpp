#include <exception>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/WindowReplay.h"
#include "core/trading/SessionFutures.h"
#include "core/util/AppLog.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

// After the close: the strategies stop evaluating (cancelling nothing: their entries stay
// working, as the close warning says) and the feeds stop, so nothing more reaches the engines or
// the panels. Once the evaluations in flight have ended, so that no strategy sends through a panel
// while another shuts down, each trading panel shuts its session down, one after the other, main
// panel first; the engines go last. The window stays alive (hidden) until the last step has ended
// and is deleted after it; until then the application does not quit. A failing step is logged and
// the next one runs, so a window always finishes its disposal.
void ChartWindow::StartDisposal() {
  if (disposing_) return;
  disposing_ = true;
  quit_lock_ = std::make_unique<QEventLoopLocker>();
  QFuture<void> evaluations = core::CompletedFuture();
  for (ChartStrategies* list : strategies_) {
    const QFuture<void> stopped = list->StopEvaluatingAsync();
    evaluations = ThenWhenSettled(
        evaluations, this,
        [stopped](const QFuture<void>&, const std::exception_ptr&) { return stopped; });
  }
  StopFeeds();
  std::vector<QPointer<TradingPanel>> panels;
  for (TradingPanel* panel : AllTradingPanels()) panels.emplace_back(panel);
  // An evaluation never fails; a strategy removed meanwhile only leaves its future cancelled.
  WhenSettled(evaluations, this,
              [this, panels = std::move(panels)](const QFuture<void>&, const std::exception_ptr&) {
                ShutDownPanels(panels, 0);
              });
}

void ChartWindow::ShutDownPanels(std::vector<QPointer<TradingPanel>> panels, size_t next) {
  while (next < panels.size() && !panels[next]) ++next;
  if (next == panels.size()) {
    FinishDisposal();
    return;
  }
  QFuture<void> shut_down;
  try {
    shut_down = panels[next]->ShutDownAsync();
  } catch (...) {
    core::AppLog::Uncaught(core::UncaughtWhere::UiThread, std::current_exception());
    ShutDownPanels(std::move(panels), next + 1);
    return;
  }
  WhenSettled(shut_down, this,
              [this, panels = std::move(panels), next](const QFuture<void>&,
                                                       const std::exception_ptr& failure) {
                if (failure) core::AppLog::Uncaught(core::UncaughtWhere::UiThread, failure);
                ShutDownPanels(panels, next + 1);
              });
}

void ChartWindow::FinishDisposal() {
  DisposeEngines();
  emit Disposed();
  // A disposal that ended within the close leaves the deletion to the close, as for any window
  // deleted on close: the window then stays until control returns to the event loop, not merely
  // until the next events are processed.
  if (in_close_event_) {
    setAttribute(Qt::WA_DeleteOnClose);
  } else {
    deleteLater();
  }
  quit_lock_.reset();
}

void ChartWindow::StopFeeds() {
  if (torn_down_) return;
  torn_down_ = true;
  window_timer_.stop();
  disconnect(macro_calendar_changed_);
  disconnect(connections_changed_);
  offline_fallback_->Supersede();
  // A lower-timeframe load still running must not post into the engine disposed later.
  lower_loader_.NextGeneration();
  for (const QMetaObject::Connection& subscription : source_subscriptions_) {
    disconnect(subscription);
  }
  if (gamma_watcher_) gamma_watcher_->Stop();
  if (gamma_) gamma_->Stop();
  for (SidePane* pane : panes_) {
    if (pane->Gamma()) pane->Gamma()->Stop();
  }
  // The replay first: its steps feed the trading panels as well as the engines.
  if (replay_) replay_->Stop();
  simulated_feed_->Stop();
  if (ibkr_feed_) ibkr_feed_->Stop();
  if (rithmic_feed_) rithmic_feed_->Stop();
}

// The main chart's engine first, the side panes' in order and the lower-timeframe window's last.
void ChartWindow::DisposeEngines() {
  if (engines_disposed_) return;
  engines_disposed_ = true;
  main_engine_->Dispose();
  for (SidePane* pane : panes_) pane->Engine()->Dispose();
  lower_window_->Engine()->Dispose();
  if (own_quotes_) own_quotes_->Dispose();
}

// A window destroyed before its disposal ended (the application object going away) stops what it
// runs at once; its panels go with it.
void ChartWindow::TearDown() {
  StopFeeds();
  DisposeEngines();
}

}  // namespace vc::app
