#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace vc::core {

// A word one thread sleeps on until another changes it (a Linux futex): waking costs one
// increment and one system call, and nobody takes a lock.
class WakeWord {
 public:
  uint32_t Current() const { return word_.load(std::memory_order_seq_cst); }
  // Sleeps while the word still holds `seen`, at most `timeout` when one is given. May return
  // early (spurious wake-ups, signals), so callers re-check their condition.
  void WaitWhile(uint32_t seen, std::optional<std::chrono::nanoseconds> timeout) const;
  // Changes the word and wakes every thread sleeping on it.
  void Bump();

 private:
  std::atomic<uint32_t> word_{0};
};

}  // namespace vc::core
