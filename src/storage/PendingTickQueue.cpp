/*
 * Passes ticks from many producers to one consumer through a linked chain of fixed-size blocks.
 * Push claims a slot with an atomic counter, fills it and marks it ready; TryPop walks the slots
 * in claim order and moves on once a block is used up. Passed blocks wait in retired_ until
 * active_pushes_ is seen at zero; then one may be kept in spare_ for TakeBlock and the others are
 * deleted.
 */
#include "storage/PendingTickQueue.h"

namespace vc::storage {

PendingTickQueue::PendingTickQueue() : tail_(new Block()), head_(tail_.load()) {}

PendingTickQueue::~PendingTickQueue() {
  // Follows the chain from the consumer's block, so it must run when no thread pushes or pops any
  // more.
  for (Block* block = head_; block != nullptr;) {
    Block* next = block->Next.load();
    delete block;
    block = next;
  }
  for (Block* block : retired_) delete block;
  delete spare_.load();
}

PendingTickQueue::Block* PendingTickQueue::TakeBlock() {
  Block* spare = spare_.exchange(nullptr, std::memory_order_acq_rel);
  return spare ? spare : new Block();
}

void PendingTickQueue::Push(const core::Tick& tick) {
  // Counted before the tail is read: the consumer frees passed blocks only while this is zero.
  active_pushes_.fetch_add(1, std::memory_order_seq_cst);
  Block* block = tail_.load(std::memory_order_seq_cst);
  for (;;) {
    // Each push gets its own index; 1024 and above mean the block is full and the push goes on to
    // the next.
    const size_t index = block->Claimed.fetch_add(1, std::memory_order_relaxed);
    if (index < kBlockSize) {
      Slot& slot = block->Slots[index];
      slot.Value = tick;
      // The release store publishes Value: a consumer that sees Ready also sees the whole tick.
      slot.Ready.store(true, std::memory_order_release);
      break;
    }
    Block* next = block->Next.load(std::memory_order_acquire);
    if (!next) {
      Block* fresh = TakeBlock();
      if (block->Next.compare_exchange_strong(next, fresh, std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
        next = fresh;
      } else {
        delete fresh;  // another producer linked its block first; ours was never seen
      }
    }
    Block* expected = block;
    tail_.compare_exchange_strong(expected, next, std::memory_order_seq_cst);
    block = next;
  }
  active_pushes_.fetch_sub(1, std::memory_order_seq_cst);
}

bool PendingTickQueue::TryPop(core::Tick& tick) {
  for (;;) {
    if (head_index_ < kBlockSize) {
      Slot& slot = head_->Slots[head_index_];
      // A claimed but unfinished slot stops the consumer even when later ones are ready, which
      // keeps the claim order.
      if (!slot.Ready.load(std::memory_order_acquire)) {
        ReclaimRetired();
        return false;
      }
      tick = slot.Value;
      ++head_index_;
      return true;
    }
    Block* next = head_->Next.load(std::memory_order_acquire);
    if (!next) {
      ReclaimRetired();
      return false;
    }
    // Move the tail past the finished block before retiring it, so no later push can find it.
    Block* done = head_;
    Block* expected = done;
    tail_.compare_exchange_strong(expected, next, std::memory_order_seq_cst);
    head_ = next;
    head_index_ = 0;
    retired_.push_back(done);
    ReclaimRetired();
  }
}

void PendingTickQueue::ReclaimRetired() {
  if (retired_.empty() || active_pushes_.load(std::memory_order_seq_cst) != 0) return;
  for (Block* block : retired_) {
    block->Claimed.store(0, std::memory_order_relaxed);
    block->Next.store(nullptr, std::memory_order_relaxed);
    for (Slot& slot : block->Slots) slot.Ready.store(false, std::memory_order_relaxed);
    Block* none = nullptr;
    if (!spare_.compare_exchange_strong(none, block, std::memory_order_acq_rel)) delete block;
  }
  retired_.clear();
}

}  // namespace vc::storage
