#pragma once

#include <QFuture>
#include <QObject>
#include <exception>
#include <memory>
#include <utility>

#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"

namespace vc::app {

// Calls handler(future, failure) in the context's thread once the future has ended: failure is
// null after a success, the exception after a failure, and OperationCanceledError for a future
// cancelled without one (a promise dropped unfinished), so every ending reaches the handler.
// Nothing runs once the context is gone.
template <class T, class Handler>
QFuture<void> WhenSettled(QFuture<T> future, QObject* context, Handler handler) {
  auto shared = std::make_shared<Handler>(std::move(handler));
  return core::ContinueOn(context, future,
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

// As WhenSettled, for a handler that goes on with more asynchronous work and returns its
// QFuture<void>: the future returned here ends once that one has.
template <class T, class Handler>
QFuture<void> ThenWhenSettled(QFuture<T> future, QObject* context, Handler handler) {
  auto shared = std::make_shared<Handler>(std::move(handler));
  return core::ContinueOn(context, future,
                          [shared](QFuture<T> done) -> QFuture<void> {
                            std::exception_ptr failure;
                            try {
                              done.waitForFinished();
                            } catch (...) {
                              failure = std::current_exception();
                            }
                            return (*shared)(done, failure);
                          })
      .onCanceled(context,
                  [shared, future]() -> QFuture<void> {
                    return (*shared)(future,
                                     std::make_exception_ptr(core::OperationCanceledError()));
                  })
      .unwrap();
}

// The one result of a finished future; OperationCanceledError when it ended without one.
template <class T>
T ResultOf(const QFuture<T>& future) {
  if (future.resultCount() == 0) throw core::OperationCanceledError();
  return future.result();
}

}  // namespace vc::app
