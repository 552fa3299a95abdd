#pragma once

#include <QFuture>
#include <QObject>
#include <exception>
#include <utility>

#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"

namespace vc::app {

namespace future_settled_detail {

// A future that finishes, without a value or a failure, once the given one has ended in any way.
// Continuing it instead of the future itself leaves the returned future's cancellation to one
// cause: the context going away.
template <class T>
QFuture<void> EndOf(QFuture<T> future) {
  return future.then(QtFuture::Launch::Sync, [](const QFuture<T>&) {}).onCanceled([] {});
}

// How the future ended: null after a success, its exception after a failure, and
// OperationCanceledError when it was cancelled without one.
template <class T>
std::exception_ptr FailureOf(QFuture<T> done) {
  try {
    done.waitForFinished();
  } catch (...) {
    return std::current_exception();
  }
  if (done.isCanceled()) return std::make_exception_ptr(core::OperationCanceledError());
  return nullptr;
}

}  // namespace future_settled_detail

// Calls handler(future, failure) in the context's thread once the future has ended: failure is
// null after a success, the exception after a failure, and OperationCanceledError for a future
// cancelled without one (a promise dropped unfinished), so every ending reaches the handler.
// Nothing runs once the context is going away, not even while a widget deletes its children
// (the returned future is then cancelled).
template <class T, class Handler>
QFuture<void> WhenSettled(QFuture<T> future, QObject* context, Handler handler) {
  return core::ContinueOn(context, future_settled_detail::EndOf(future),
                          [handler = std::move(handler), future](const QFuture<void>&) mutable {
                            handler(future, future_settled_detail::FailureOf(future));
                          });
}

// As WhenSettled, for a handler that goes on with more asynchronous work and returns its
// QFuture<void>: the future returned here ends once that one has.
template <class T, class Handler>
QFuture<void> ThenWhenSettled(QFuture<T> future, QObject* context, Handler handler) {
  return core::ContinueOn(
             context, future_settled_detail::EndOf(future),
             [handler = std::move(handler), future](const QFuture<void>&) mutable -> QFuture<void> {
               return handler(future, future_settled_detail::FailureOf(future));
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
