#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace vc::core {

// A shared pointer that one thread replaces while others read it. A reader gets a complete
// object: everything written before Store is visible after Load (release, then acquire).
//
// The same scheme as std::atomic<std::shared_ptr>, a spin flag held only while a pointer is
// copied or swapped, but with a release on every unlock: the standard library of g++ 12
// unlocks a load with relaxed ordering, which is a data race by the memory model.
template <typename T>
class AtomicSharedPtr {
 public:
  AtomicSharedPtr() = default;
  explicit AtomicSharedPtr(std::shared_ptr<T> value) : value_(std::move(value)) {}
  AtomicSharedPtr(const AtomicSharedPtr&) = delete;
  AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

  std::shared_ptr<T> Load() const {
    Lock();
    std::shared_ptr<T> copy = value_;
    Unlock();
    return copy;
  }

  void Store(std::shared_ptr<T> value) {
    Lock();
    value_.swap(value);
    Unlock();
    // The previous value is released here, outside the flag.
  }

 private:
  void Lock() const {
    while (busy_.exchange(true, std::memory_order_acquire)) {
      while (busy_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void Unlock() const { busy_.store(false, std::memory_order_release); }

  mutable std::atomic<bool> busy_{false};
  std::shared_ptr<T> value_;
};

}  // namespace vc::core
