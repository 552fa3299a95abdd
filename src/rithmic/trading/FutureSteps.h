#pragma once

#include <QFuture>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "core/trading/SessionFutures.h"
#include "core/util/Errors.h"
#include "core/util/TimerThread.h"

// Small pieces for work written as chains of futures.
namespace vc::rithmic::FutureSteps {

// What the body returns, or its synchronous throw as a failed future.
template <typename T, typename Body>
QFuture<T> Guarded(Body&& body) {
  try {
    return body();
  } catch (...) {
    return core::FailedFuture<T>(std::current_exception());
  }
}

// Runs the step on each item, one after the other; the first failure ends the chain with it.
template <typename Item>
QFuture<void> InTurn(std::shared_ptr<const std::vector<Item>> items,
                     std::function<QFuture<void>(const Item&)> step, size_t from = 0) {
  if (from >= items->size()) return core::CompletedFuture();
  return Guarded<void>([&] { return step((*items)[from]); })
      .then([items, step, from] { return InTurn(items, step, from + 1); })
      .unwrap();
}

// Finishes once the time has passed; a cancellation fails it with OperationCanceledError, so that
// continuations that take the future see it.
inline QFuture<void> WaitAsync(std::chrono::milliseconds delay, std::stop_token cancellation) {
  return core::DelayAsync(delay, std::move(cancellation)).onCanceled([] {
    throw core::OperationCanceledError();
  });
}

}  // namespace vc::rithmic::FutureSteps
