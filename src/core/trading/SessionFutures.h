/*
 * Wraps a value, an error or a refusal text in a QFuture that is finished on return, so callers
 * handle immediate and pending work alike.
 */
#pragma once

#include <QFuture>
#include <QPromise>
#include <exception>
#include <string>
#include <utility>

#include "core/trading/OrderRefusedException.h"

namespace vc::core {

// Futures that are already finished, for sessions that do their work on the caller's thread.

template <typename T>
QFuture<T> CompletedFuture(T value) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  promise.addResult(std::move(value));
  // A QPromise destroyed before finish() would cancel its future; the result lives in shared state
  // and outlasts the promise.
  promise.finish();
  return future;
}

inline QFuture<void> CompletedFuture() {
  QPromise<void> promise;
  QFuture<void> future = promise.future();
  promise.start();
  promise.finish();
  return future;
}

template <typename T = void>
QFuture<T> FailedFuture(std::exception_ptr error) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  // Qt rethrows the stored exception when the caller waits for the future or asks for its result.
  promise.setException(std::move(error));
  promise.finish();
  return future;
}

template <typename T = void>
QFuture<T> RefusedFuture(const std::string& text) {
  return FailedFuture<T>(std::make_exception_ptr(OrderRefusedException(text)));
}

}  // namespace vc::core
