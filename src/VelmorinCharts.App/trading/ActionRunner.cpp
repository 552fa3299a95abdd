/*
 * Runs asynchronous actions one at a time behind the flag busy_. RunAsync sets it, redraws the
 * panel and calls the action; Finish shows the outcome and clears it once the action's future has
 * settled. Actions that must not be dropped wait in waiting_, and Finish posts StartWaiting to
 * take the front one, which goes through RunAsync in its turn.
 */
#include "VelmorinCharts.App/trading/ActionRunner.h"

#include <utility>

#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "core/trading/ActionMessages.h"
#include "core/trading/SessionFutures.h"
#include "core/util/ContinueOn.h"

namespace vc::app {

ActionRunner::ActionRunner(std::function<void(const QString&)> show_message,
                           std::function<void()> refresh, QObject* parent)
    : QObject(parent), show_message_(std::move(show_message)), refresh_(std::move(refresh)) {}

QFuture<void> ActionRunner::RunAsync(const Action& action,
                                     const std::optional<QString>& success_text,
                                     const FailureHook& on_failure) {
  if (busy_) return core::CompletedFuture();
  busy_ = true;
  show_message_(QString::fromUtf8(core::ActionMessages::Sending.data(),
                                  static_cast<qsizetype>(core::ActionMessages::Sending.size())));
  refresh_();
  QFuture<void> running;
  // An action that throws before returning a future is turned into a failed one, so it still ends
  // in Finish; otherwise busy_ would stay true and block later actions.
  try {
    running = action();
  } catch (...) {
    running = core::FailedFuture(std::current_exception());
  }
  return WhenSettled(
      running, this,
      [this, success_text, on_failure](const QFuture<void>&, const std::exception_ptr& failure) {
        Finish(success_text, on_failure, failure);
      });
}

QFuture<void> ActionRunner::RunWhenFreeAsync(Action action, std::optional<QString> success_text) {
  // The queue is checked too because busy_ is already false between Finish and the posted
  // StartWaiting, and a new action must not overtake those waiting.
  if (!busy_ && waiting_.empty()) return RunAsync(action, success_text);
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> future = done->future();
  waiting_.push_back({std::move(action), std::move(success_text), std::move(done)});
  return future;
}

void ActionRunner::Finish(const std::optional<QString>& success_text, const FailureHook& on_failure,
                          const std::exception_ptr& error) {
  if (error) {
    show_message_(QString::fromStdString(core::ActionMessages::ForFailure(error)));
  } else {
    show_message_(success_text.value_or(QString()));
  }
  // Cleared before refresh_, since the panel reads Busy() while it redraws.
  busy_ = false;
  refresh_();
  if (error && on_failure) on_failure(error);
  // Queued, so that whoever awaited the action that just ended hears of it before the next one
  // starts.
  if (!waiting_.empty()) {
    QMetaObject::invokeMethod(
        this, [this] { StartWaiting(); }, Qt::QueuedConnection);
  }
}

void ActionRunner::StartWaiting() {
  // An action started meanwhile: the waiting ones go after it.
  if (busy_ || waiting_.empty()) return;
  // Taken out of the queue before RunAsync, whose callbacks could add to waiting_.
  Waiting next = std::move(waiting_.front());
  waiting_.pop_front();
  core::ContinueOn(this, RunAsync(next.Start, next.SuccessText),
                   [done = next.Done] { done->finish(); });
}

}  // namespace vc::app
