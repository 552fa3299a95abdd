#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

#include "core/marketdata/Tick.h"

namespace vc::storage {

// The tick recorder's unbounded first-in-first-out queue: any number of feed threads push, one
// recorder thread pops. Push takes no lock and never waits; it allocates only when it fills a
// block of 1024 ticks and no spare block is left over from the consumer.
//
// Blocks the consumer has passed are freed (or kept as the spare) only at a moment when no push
// is running, so a producer that read an old tail never touches freed memory.
class PendingTickQueue {
 public:
  PendingTickQueue();
  ~PendingTickQueue();
  PendingTickQueue(const PendingTickQueue&) = delete;
  PendingTickQueue& operator=(const PendingTickQueue&) = delete;

  // Any thread.
  void Push(const core::Tick& tick);
  // The consumer thread only. False when nothing is ready.
  bool TryPop(core::Tick& tick);

 private:
  static constexpr size_t kBlockSize = 1024;

  struct Slot {
    core::Tick Value;
    std::atomic<bool> Ready{false};
  };
  struct Block {
    std::array<Slot, kBlockSize> Slots;
    std::atomic<size_t> Claimed{0};
    std::atomic<Block*> Next{nullptr};
  };

  Block* TakeBlock();
  void ReclaimRetired();

  alignas(64) std::atomic<Block*> tail_;
  std::atomic<int> active_pushes_{0};
  std::atomic<Block*> spare_{nullptr};
  alignas(64) Block* head_;  // consumer side from here on
  size_t head_index_ = 0;
  std::vector<Block*> retired_;
};

}  // namespace vc::storage
