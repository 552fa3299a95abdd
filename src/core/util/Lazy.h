#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace vc::core {

// A value created on first use, once for the whole run even when several threads ask at the same
// time. A creation that failed is not tried again: every later use throws the same failure, so a
// broken service fails the same way wherever it is asked for.
template <typename T>
class Lazy {
 public:
  explicit Lazy(std::function<T()> create) : create_(std::move(create)) {}
  Lazy(const Lazy&) = delete;
  Lazy& operator=(const Lazy&) = delete;

  // Creates the value on the first call (the caller's thread does it, the others wait).
  T& Value() {
    std::lock_guard lock(mutex_);
    if (value_) return *value_;
    if (failure_) std::rethrow_exception(failure_);
    try {
      value_.emplace(create_());
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
    create_ = nullptr;  // what it captured is not needed any more
    return *value_;
  }

  // Whether a value exists (a failed creation does not count).
  bool IsCreated() const {
    std::lock_guard lock(mutex_);
    return value_.has_value();
  }

 private:
  mutable std::mutex mutex_;
  std::function<T()> create_;
  std::optional<T> value_;
  std::exception_ptr failure_;
};

}  // namespace vc::core
