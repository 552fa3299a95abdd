#pragma once

#include <QFuture>
#include <type_traits>

namespace vc::core {

// The same outcome as `future`, reached through a pool thread: continuations attached to the
// result without a context never run inline on the thread that finishes `future`. A worker that
// completes its callers' promises hands them this, so a caller's continuation cannot stall the
// worker or call back into it from its own thread.
template <typename T>
QFuture<T> WithAsyncContinuations(QFuture<T> future) {
  // A continuation taking the future runs on the pool for failures as well; one taking the value
  // would pass a failure on synchronously, on the finishing thread.
  if constexpr (std::is_void_v<T>) {
    return future.then(QtFuture::Launch::Async, [](QFuture<void> done) { done.waitForFinished(); });
  } else {
    return future.then(QtFuture::Launch::Async, [](QFuture<T> done) { return done.result(); });
  }
}

}  // namespace vc::core
