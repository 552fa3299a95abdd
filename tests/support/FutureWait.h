#pragma once

#include <QFuture>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace vc::test {

// How long the helpers below wait: a guard against hangs, not a timing assertion.
inline constexpr std::chrono::seconds kFutureBound{20};

// Waits until the future has finished; false when it has not within the bound.
template <typename T>
bool WaitFinished(const QFuture<T>& future, std::chrono::milliseconds bound = kFutureBound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!future.isFinished()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The message of the future's failure; empty when it succeeded, "(sin terminar)" when it did not
// finish within the bound.
template <typename T>
std::string FailureOf(QFuture<T> future) {
  if (!WaitFinished(future)) return "(sin terminar)";
  try {
    future.waitForFinished();
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

// Runs the calling thread's event loop until the predicate holds; false when it does not
// within the bound.
bool RunEventsUntil(const std::function<bool()>& predicate,
                    std::chrono::milliseconds bound = kFutureBound);

}  // namespace vc::test
