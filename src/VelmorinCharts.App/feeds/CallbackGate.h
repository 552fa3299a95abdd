#pragma once

#include <atomic>
#include <cstdint>

namespace vc::app {

// Lets the callbacks of one feed binding reach the chart only while the binding lasts. Entering
// and leaving are two atomic steps, no lock, so the gate may sit on the tick path. Close shuts
// it and returns once no callback is inside any more: after it, what the callbacks use may go.
// A callback must not close its own gate.
class CallbackGate {
 public:
  template <typename Callback>
  void Run(Callback&& callback) {
    if (!Enter()) return;
    struct Leaving {
      CallbackGate& Gate;
      ~Leaving() { Gate.Leave(); }
    } leaving{*this};
    callback();
  }

  void Close() {
    state_.fetch_or(kClosed, std::memory_order_acq_rel);
    for (uint32_t state = state_.load(std::memory_order_acquire); state != kClosed;
         state = state_.load(std::memory_order_acquire)) {
      state_.wait(state, std::memory_order_acquire);
    }
  }

  bool IsOpen() const { return (state_.load(std::memory_order_acquire) & kClosed) == 0; }

 private:
  static constexpr uint32_t kClosed = 0x80000000u;

  bool Enter() {
    if ((state_.fetch_add(1, std::memory_order_acquire) & kClosed) == 0) return true;
    Leave();
    return false;
  }

  void Leave() {
    if (state_.fetch_sub(1, std::memory_order_acq_rel) == kClosed + 1) state_.notify_all();
  }

  std::atomic<uint32_t> state_{0};
};

}  // namespace vc::app
