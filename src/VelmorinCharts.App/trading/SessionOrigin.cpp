/*
 * Closes sessions one at a time by chaining futures: each callback starts the closer after it,
 * until the index passes the end.
 */
#include "VelmorinCharts.App/trading/SessionOrigin.h"

#include <utility>

#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "core/trading/SessionFutures.h"
#include "core/util/AppLog.h"

namespace vc::app {

namespace {

// The shared vector keeps the closers alive between callbacks.
QFuture<void> CloseFrom(std::shared_ptr<std::vector<SessionCloser>> closers, size_t next,
                        QObject* context) {
  if (next >= closers->size()) return core::CompletedFuture();
  QFuture<void> closing;
  // A closer that throws before it returns a future is turned into a failed one, so it is logged
  // and passed over like other failures.
  try {
    closing = (*closers)[next]();
  } catch (...) {
    closing = core::FailedFuture(std::current_exception());
  }
  return ThenWhenSettled(
      closing, context,
      [closers, next, context](const QFuture<void>&, const std::exception_ptr& failure) {
        if (failure) {
          core::AppLog::Warning("No se pudo cerrar una sesión de operativa", failure);
        }
        return CloseFrom(closers, next + 1, context);
      });
}

}  // namespace

QFuture<void> CloseInOrder(std::vector<SessionCloser> closers, QObject* context) {
  return CloseFrom(std::make_shared<std::vector<SessionCloser>>(std::move(closers)), 0, context);
}

}  // namespace vc::app
