#include "core/util/AsyncGate.h"

#include <QThreadPool>
#include <algorithm>
#include <utility>

#include "core/util/Errors.h"

namespace vc::core {

QFuture<void> AsyncGate::EnterAsync(std::stop_token token) {
  auto waiter = std::make_shared<Waiter>();
  QFuture<void> future = waiter->Promise.future();
  waiter->Promise.start();
  if (token.stop_requested()) {
    waiter->Promise.setException(std::make_exception_ptr(OperationCanceledError()));
    waiter->Promise.finish();
    return future;
  }
  {
    std::lock_guard lock(mutex_);
    if (!held_) {
      held_ = true;
      waiter->Promise.finish();
      return future;
    }
    waiter->Ticket = ++last_ticket_;
    waiting_.push_back(waiter);
  }
  if (token.stop_possible()) {
    // Made outside the lock: a token stopped meanwhile runs Cancel right here.
    auto on_stop =
        std::make_unique<StopCallback>(token, [this, ticket = waiter->Ticket] { Cancel(ticket); });
    std::lock_guard lock(mutex_);
    // Still waiting: the callback stays with it. Otherwise it was granted or cancelled already
    // and the callback goes when this returns.
    if (std::find(waiting_.begin(), waiting_.end(), waiter) != waiting_.end()) {
      waiter->OnStop = std::move(on_stop);
    }
  }
  return future;
}

void AsyncGate::Leave() {
  std::shared_ptr<Waiter> next;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      held_ = false;
      return;
    }
    next = std::move(waiting_.front());
    waiting_.pop_front();
  }
  next->Promise.finish();
  // Dropped here, outside the lock: a stop callback running on another thread at this moment
  // finds nothing to cancel, and the drop waits for it to return.
}

void AsyncGate::Cancel(uint64_t ticket) {
  std::shared_ptr<Waiter> cancelled;
  {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                 [ticket](const auto& waiter) { return waiter->Ticket == ticket; });
    if (it == waiting_.end()) return;
    cancelled = std::move(*it);
    waiting_.erase(it);
  }
  // Finished on the pool: this runs inside whoever stopped the token, which must not run the
  // waiter's continuations, and the waiter's own stop callback is dropped there, not in itself.
  QThreadPool::globalInstance()->start([cancelled] {
    cancelled->Promise.setException(std::make_exception_ptr(OperationCanceledError()));
    cancelled->Promise.finish();
  });
}

}  // namespace vc::core
