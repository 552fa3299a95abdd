#pragma once

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "support/FutureWait.h"

namespace vc::test {

// Polls the condition until it holds; false when it does not within the tests' bound.
template <typename Predicate>
bool Eventually(Predicate predicate) {
  const auto end = std::chrono::steady_clock::now() + kFutureBound;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Values handed over on other threads, gathered for the test's thread.
template <typename T>
class Gathered {
 public:
  void Add(T value) {
    std::lock_guard lock(mutex_);
    values_.push_back(std::move(value));
  }
  std::vector<T> Values() const {
    std::lock_guard lock(mutex_);
    return values_;
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return values_.size();
  }
  bool WaitForCount(size_t count) const {
    return Eventually([&] { return Count() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> values_;
};

}  // namespace vc::test
