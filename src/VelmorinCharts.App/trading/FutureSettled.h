#pragma once

#include <QFuture>
#include <QObject>
#include <exception>
#include <memory>
#include <utility>

#include "core/util/Errors.h"

namespace vc::app {

// Calls handler(future, failure) in the context's thread once the future has ended: failure is
// null after a success, the exception after a failure, and OperationCanceledError for a future
// cancelled without one (a promise dropped unfinished), so every ending reaches the handler.
// Nothing runs once the context is gone.
template <class T, class Handler>
QFuture<void> WhenSettled(QFuture<T> future, QObject* context, Handler handler) {
  auto shared = std::make_shared<Handler>(std::move(handler));
  return future
      .then(context,
            [shared](QFuture<T> done) {
              std::exception_ptr failure;
              try {
                done.waitForFinished();
              } catch (...) {
                failure = std::current_exception();
              }
              (*shared)(done, failure);
            })
      .onCanceled(context, [shared, future] {
        (*shared)(future, std::make_exception_ptr(core::OperationCanceledError()));
      });
}

}  // namespace vc::app
