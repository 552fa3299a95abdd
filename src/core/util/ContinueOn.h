#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThread>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vc::core {

namespace continue_on_detail {

template <typename F>
struct FutureValue;
template <typename T>
struct FutureValue<QFuture<T>> {
  using Type = T;
};

// Hands the outcome of a finished future (value, failure or cancellation) to the promise.
template <typename R>
void Relay(QFuture<R> from, QPromise<R>& to) {
  try {
    from.waitForFinished();  // rethrows the failure
  } catch (...) {
    to.setException(std::current_exception());
    to.finish();
    return;
  }
  if constexpr (!std::is_void_v<R>) {
    if (from.resultCount() > 0) {
      if constexpr (std::is_copy_constructible_v<R>) {
        to.addResult(from.result());
      } else {
        to.addResult(from.takeResult());
      }
    }
  }
  if (from.isCanceled()) to.future().cancel();
  to.finish();
}

// What one continuation carries until it runs: the function, taken by the one run, and the
// promise of the future the caller holds.
template <typename R, typename Function>
struct Pending {
  QPromise<R> Promise;
  std::optional<Function> Run;
};

// The pending continuation lives exactly as long as the watcher, which lives no longer than the
// context: dropping it unfinished cancels the caller's future.
template <typename T, typename State>
class OwningWatcher : public QFutureWatcher<T> {
 public:
  OwningWatcher(std::shared_ptr<State> state, QObject* parent)
      : QFutureWatcher<T>(parent), state_(std::move(state)) {}
  const std::shared_ptr<State>& Held() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// Runs the function on the finished future once, on the context's thread. It continues a copy
// of the outcome: a second continuation on the future itself would replace the first.
template <typename T, typename State>
void RunOnce(State& state, QFuture<T> done) {
  if (!state.Run || !done.isFinished()) return;
  auto function = std::move(*state.Run);
  state.Run.reset();
  QPromise<T> copy;
  copy.start();
  QFuture<T> copied = copy.future();
  Relay(std::move(done), copy);
  Relay(copied.then(QtFuture::Launch::Sync, std::move(function)), state.Promise);
}

}  // namespace continue_on_detail

// future.then(context, function), without reading the context on the thread that finishes the
// future: there the context may be being destroyed by its own thread at that very moment. The
// function takes what then() would hand it (the value, or the future itself to see a failure),
// runs on the context's thread and never once the context is gone (the returned future is then
// cancelled, as then() does). As with then(), a future that finishes on the context's thread,
// or has already finished, runs the function at once; from another thread a watcher owned by the
// context carries the outcome over. Call it on the context's thread.
template <typename T, typename Function>
auto ContinueOn(QObject* context, QFuture<T> future, Function&& function) {
  using Continued = decltype(future.then(QtFuture::Launch::Sync, std::forward<Function>(function)));
  using R = typename continue_on_detail::FutureValue<Continued>::Type;
  using State = continue_on_detail::Pending<R, std::decay_t<Function>>;
  Q_ASSERT(context->thread() == QThread::currentThread());
  if (future.isFinished())
    return future.then(QtFuture::Launch::Sync, std::forward<Function>(function));
  auto state = std::make_shared<State>();
  state->Promise.start();
  state->Run.emplace(std::forward<Function>(function));
  Continued continued = state->Promise.future();
  auto* watcher = new continue_on_detail::OwningWatcher<T, State>(state, context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher] {
    watcher->deleteLater();
    continue_on_detail::RunOnce(*watcher->Held(), watcher->future());
  });
  watcher->setFuture(future);
  // Only the context's own thread looks at the pending continuation here: there the watcher, and
  // with it the state, cannot be going away meanwhile. A cancelled future skips then(), so
  // onCanceled() covers it (also called when a later then() on the future drops this one).
  auto on_this_thread = [pending = std::weak_ptr<State>(state),
                         thread = context->thread()](QFuture<T> done) {
    if (QThread::currentThread() != thread) return;
    if (const std::shared_ptr<State> held = pending.lock()) {
      continue_on_detail::RunOnce(*held, std::move(done));
    }
  };
  future.then(QtFuture::Launch::Sync, on_this_thread).onCanceled([on_this_thread, future] {
    on_this_thread(future);
  });
  return continued;
}

}  // namespace vc::core
