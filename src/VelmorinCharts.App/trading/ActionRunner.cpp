#include "VelmorinCharts.App/trading/ActionRunner.h"

#include <utility>

#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "core/trading/ActionMessages.h"
#include "core/trading/SessionFutures.h"

namespace vc::app {

ActionRunner::ActionRunner(std::function<void(const QString&)> show_message,
                           std::function<void()> refresh, QObject* parent)
    : QObject(parent), show_message_(std::move(show_message)), refresh_(std::move(refresh)) {}

QFuture<void> ActionRunner::RunAsync(const Action& action,
                                     const std::optional<QString>& success_text) {
  if (busy_) return core::CompletedFuture();
  busy_ = true;
  show_message_(QString::fromUtf8(core::ActionMessages::Sending.data(),
                                  static_cast<qsizetype>(core::ActionMessages::Sending.size())));
  refresh_();
  QFuture<void> running;
  try {
    running = action();
  } catch (...) {
    running = core::FailedFuture(std::current_exception());
  }
  return WhenSettled(running, this,
                     [this, success_text](const QFuture<void>&, const std::exception_ptr& failure) {
                       Finish(success_text, failure);
                     });
}

void ActionRunner::Finish(const std::optional<QString>& success_text,
                          const std::exception_ptr& error) {
  if (error) {
    show_message_(QString::fromStdString(core::ActionMessages::ForFailure(error)));
  } else {
    show_message_(success_text.value_or(QString()));
  }
  busy_ = false;
  refresh_();
}

}  // namespace vc::app
