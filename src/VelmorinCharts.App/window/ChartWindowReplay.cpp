/*
 * Turns a chart window into a replay of recorded ticks and takes it back to the start on request.
 * Starting stops the simulated feed, locks the choice of symbol, docks the transport bar, moves
 * the trading panels to the replay's account and only then starts the driver. Rewinding first
 * resets the strategy lists in turn, then rewinds the driver and renews the accounts. The replay_
 * pointer marks the mode: the other methods test it or need it set.
 */
#include <QBoxLayout>
#include <chrono>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/replay/ReplayBar.h"
#include "VelmorinCharts.App/strategies/ChartStrategies.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/WindowReplay.h"
#include "core/trading/SessionFutures.h"
#include "core/util/ContinueOn.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

namespace {

ReplayFeedDriver::Time DriverTime(const QDateTime& time) {
  return ReplayFeedDriver::Time(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

// Resets the strategy lists one after the other, then runs the rest; a failed reset stops there.
QFuture<void> ResetThen(QObject* context, std::vector<QPointer<ChartStrategies>> lists, size_t next,
                        std::function<void()> rest) {
  while (next < lists.size() && !lists[next]) ++next;
  // Lists destroyed in the meantime are skipped. For {A, gone, B}, A is reset, the next call
  // starts at 1, moves on to 2 and resets B, and the call at 3 runs the rest.
  if (next == lists.size()) {
    rest();
    return core::CompletedFuture();
  }
  QFuture<void> reset = lists[next]->ResetForReplayAsync();
  return core::ContinueOn(context, std::move(reset),
                          [context, lists = std::move(lists), next, rest = std::move(rest)]() {
                            return ResetThen(context, lists, next + 1, rest);
                          })
      .unwrap();
}

}  // namespace

void ChartWindow::StartReplay(core::TickTape tape, const QDateTime& from, const QDateTime& to) {
  // A second start during a replay is ignored, and its tape is dropped.
  if (replay_ || torn_down_) return;
  simulated_feed_->Stop();
  replay_ = std::make_unique<WindowReplay>(*group_, std::move(tape), instrument_);
  ticker_combo_->setEnabled(false);
  ticker_box_->setEnabled(false);
  // In a window with another kind of layout the replay runs without a bar.
  if (auto* content = qobject_cast<QBoxLayout*>(layout())) {
    auto* bar = new ReplayBar(
        replay_->Driver(), [this]() -> const core::Timeframe& { return *timeframe_; },
        [this] {
          core::ContinueOn(this, RewindReplay(), [] {}).onFailed(this, [] {
            core::AppLog::Uncaught(core::UncaughtWhere::UiThread, std::current_exception());
          });
        });
    replay_->SetBar(bar);
    WindowReplay::DockAtBottom(*content, bar);
  }
  UseReplayAccount();
  replay_->Driver().Start(*timeframe_, DriverTime(from), DriverTime(to));
  // The cover of the simulated start would wait for a candle that only Play may bring.
  covers_.Release();
  feed_status_text_->setText(QStringLiteral("● Replay ") + QString::fromStdString(Symbol()));
  UpdateTitle();
}

QFuture<void> ChartWindow::RewindReplay() {
  if (!replay_ || torn_down_) return core::CompletedFuture();
  std::vector<QPointer<ChartStrategies>> lists(strategies_.begin(), strategies_.end());
  return ResetThen(this, std::move(lists), 0, [this] {
    // Asked again because the resets take time: the replay may have ended or the window closed
    // since.
    if (!replay_ || torn_down_) return;
    replay_->Driver().Rewind();
    UseReplayAccount();
  });
}

void ChartWindow::UseReplayAccount() {
  if (!replay_) return;
  const std::vector<TradingPanel*> panels = AllTradingPanels();
  replay_->PublishPanels(panels);
  // Each panel switches on its own; a failure is logged and does not hold back the others.
  for (TradingPanel* panel : panels) core::LogIfFailed(panel->UseReplayAccount(replay_->Clock()));
}

// Needs a running replay; RestartFeedCore() checks that before the call.
void ChartWindow::ChangeReplayTimeframe() { replay_->Driver().ChangeTimeframe(*timeframe_); }

ReplayFeedDriver* ChartWindow::ReplayFeed() const { return replay_ ? &replay_->Driver() : nullptr; }

ReplayBar* ChartWindow::ReplayTransport() const { return replay_ ? replay_->Bar() : nullptr; }

}  // namespace vc::app
