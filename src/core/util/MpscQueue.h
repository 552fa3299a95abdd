#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/util/WakeWord.h"

namespace vc::core {

// Why a wait of the reader of an MpscQueue ended.
enum class QueueWait {
  ItemReady,  // at least one item can be read
  Completed,  // the queue was completed and holds nothing more
  TimedOut,
};

// The steps of a write where a test can hold the writer, to replay an interleaving with the
// reader exactly.
enum class QueueStep {
  WriteBegun,      // the writer is inside TryWrite and has changed nothing yet
  WriteClaiming,   // the writer is about to take its place in the queue
  ReaderReleased,  // the reader handed memory of items it has read back for reuse
};

// The hooks of a queue outside tests: none, compiled away.
struct NoQueueHooks {
  static void Reached(QueueStep) {}
};

// An unbounded queue with many writers and exactly one reader. Items live in blocks of slots
// linked in order: a writer claims the next slot of the newest block with one increment, so
// writers never block, take no lock and allocate only when they open a new block (the reader
// hands passed blocks back for that). Items are read strictly in the order the writers claimed
// their slots. Completing the queue refuses later writes and wakes the reader.
//
// A writer that read an old newest block must never touch it once reused or freed. Each write
// is counted under the current one of two epochs; to give passed blocks back, the reader
// switches the epoch and waits, without blocking, until the writes counted under the old one
// have ended. Later writes can only find newer blocks, so a steady stream of writes never holds
// the passed blocks back.
template <typename T, typename Hooks = NoQueueHooks>
class MpscQueue {
  // A slot is claimed before the item moves in: a throwing move would leave a hole the reader
  // waits on forever.
  static_assert(std::is_nothrow_move_constructible_v<T>);

 public:
  MpscQueue() : head_(new Block), tail_(head_.load()) {}
  ~MpscQueue() {
    // The slots still holding an item are the ready ones from the reader's position on.
    for (Block* block = tail_; block;) {
      for (size_t i = block == tail_ ? tail_index_ : 0; i < kBlockSize; ++i) {
        Slot& slot = block->Slots[i];
        if (slot.Ready.load(std::memory_order_acquire)) slot.Item()->~T();
      }
      Block* next = block->Next.load(std::memory_order_acquire);
      delete block;
      block = next;
    }
    FreeList(retired_);
    FreeList(draining_);
    for (std::atomic<Block*>& spare : spares_) delete spare.load(std::memory_order_acquire);
  }
  MpscQueue(const MpscQueue&) = delete;
  MpscQueue& operator=(const MpscQueue&) = delete;

  // Any thread. False, with nothing queued, once the queue has been completed.
  bool TryWrite(T item) {
    if (completed_.load(std::memory_order_acquire)) return false;
    // Counted before the newest block is read: the reader gives passed blocks back only once
    // the writes of the epoch they were passed in have ended.
    const uint32_t epoch = epoch_.load(std::memory_order_seq_cst);
    Hooks::Reached(QueueStep::WriteBegun);
    writers_[epoch].fetch_add(1, std::memory_order_seq_cst);
    Block* block = head_.load(std::memory_order_seq_cst);
    Hooks::Reached(QueueStep::WriteClaiming);
    for (;;) {
      const size_t index = block->Claimed.fetch_add(1, std::memory_order_relaxed);
      if (index < kBlockSize) {
        Slot& slot = block->Slots[index];
        new (slot.Storage) T(std::move(item));
        // Sequentially consistent store and load: either the reader sees this item before it
        // sleeps, or this writer sees the reader asleep and wakes it.
        slot.Ready.store(true, std::memory_order_seq_cst);
        break;
      }
      block = NextBlock(block);
    }
    writers_[epoch].fetch_sub(1, std::memory_order_seq_cst);
    // Only the first writer to find the reader asleep pays for the system call; the others
    // would only queue more wake-ups while the reader is still getting up.
    if (reader_sleeping_.load(std::memory_order_seq_cst) &&
        reader_sleeping_.exchange(false, std::memory_order_seq_cst)) {
      wake_.Bump();
    }
    return true;
  }

  // Any thread. Later writes fail; the reader wakes and drains what is left.
  void Complete() {
    completed_.store(true, std::memory_order_seq_cst);
    wake_.Bump();
  }
  bool IsCompleted() const { return completed_.load(std::memory_order_acquire); }

  // Reader only.
  bool TryRead(T& out) {
    for (;;) {
      if (tail_index_ < kBlockSize) {
        Slot& slot = tail_->Slots[tail_index_];
        if (!slot.Ready.load(std::memory_order_acquire)) break;
        T* item = slot.Item();
        out = std::move(*item);
        item->~T();
        ++tail_index_;
        return true;
      }
      Block* next = tail_->Next.load(std::memory_order_acquire);
      if (!next) break;
      // Move the newest block past the finished one before retiring it, so no later write can
      // find it.
      Block* done = tail_;
      Block* expected = done;
      head_.compare_exchange_strong(expected, next, std::memory_order_seq_cst);
      tail_ = next;
      tail_index_ = 0;
      done->NextRetired = retired_;
      retired_ = done;
      // A reader that never catches up would otherwise keep every passed block until the
      // queue runs empty, and the writers would keep allocating fresh ones.
      ReclaimRetired();
    }
    ReclaimRetired();
    return false;
  }

  // Reader only: blocks until an item is ready, the queue is completed and empty, or the time-out
  // (when given) has passed.
  QueueWait WaitToRead(std::optional<std::chrono::nanoseconds> timeout = std::nullopt) {
    using Clock = std::chrono::steady_clock;
    const std::optional<Clock::time_point> deadline =
        timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
    for (;;) {
      if (HasItem()) return QueueWait::ItemReady;
      if (completed_.load(std::memory_order_seq_cst)) {
        return HasItem() ? QueueWait::ItemReady : QueueWait::Completed;
      }
      std::optional<std::chrono::nanoseconds> remaining;
      if (deadline) {
        remaining = *deadline - Clock::now();
        if (remaining->count() <= 0) return QueueWait::TimedOut;
      }
      // A writer that is busy posting usually has the next item ready within microseconds:
      // looking again briefly saves both sides the cost of a sleep and a wake-up.
      if (SpinForItem()) return QueueWait::ItemReady;
      const uint32_t seen = wake_.Current();
      reader_sleeping_.store(true, std::memory_order_seq_cst);
      if (!HasItem() && !completed_.load(std::memory_order_seq_cst)) {
        wake_.WaitWhile(seen, remaining);
      }
      reader_sleeping_.store(false, std::memory_order_seq_cst);
    }
  }

 private:
  struct Slot {
    std::atomic<bool> Ready{false};
    alignas(T) unsigned char Storage[sizeof(T)];
    T* Item() { return std::launder(reinterpret_cast<T*>(Storage)); }
  };
  // About 64 KiB of slots, and never fewer than 16.
  static constexpr size_t kBlockSize = std::max<size_t>(16, 65536 / sizeof(Slot));
  // Made with `new Block`, not `new Block()`: only the flags need a first value, and zeroing
  // 64 KiB per block would cost more than filling it.
  struct Block {
    Slot Slots[kBlockSize];
    std::atomic<size_t> Claimed{0};  // grows past kBlockSize while writers look for the next
    std::atomic<Block*> Next{nullptr};
    Block* NextRetired = nullptr;  // the reader's own list of passed blocks
  };

  // The block after a full one, linking a new one when there is none yet.
  Block* NextBlock(Block* full) {
    Block* next = full->Next.load(std::memory_order_seq_cst);
    if (!next) {
      Block* fresh = TakeSpare();
      if (!fresh) fresh = new Block;
      if (full->Next.compare_exchange_strong(next, fresh, std::memory_order_seq_cst)) {
        next = fresh;
      } else {
        Recycle(fresh);  // another writer linked its block first; ours was never seen
      }
    }
    Block* expected = full;
    head_.compare_exchange_strong(expected, next, std::memory_order_seq_cst);
    return next;
  }

  Block* TakeSpare() {
    for (std::atomic<Block*>& spare : spares_) {
      if (!spare.load(std::memory_order_relaxed)) continue;
      if (Block* block = spare.exchange(nullptr, std::memory_order_acq_rel)) return block;
    }
    return nullptr;
  }

  // Gives back the blocks passed before the last switch of the epoch once the writes counted
  // under the old epoch have ended, then switches again for the blocks passed since.
  void ReclaimRetired() {
    if (draining_) {
      if (writers_[draining_epoch_].load(std::memory_order_seq_cst) != 0) return;
      Recycle(draining_);
      draining_ = nullptr;
      Hooks::Reached(QueueStep::ReaderReleased);
    }
    if (!retired_) return;
    draining_ = retired_;
    retired_ = nullptr;
    // Only the reader changes the epoch. A write that read the old one and is counted only after
    // the check below also reads the newest block only after it, so it cannot find these.
    draining_epoch_ = epoch_.load(std::memory_order_relaxed);
    epoch_.store(draining_epoch_ ^ 1, std::memory_order_seq_cst);
    if (writers_[draining_epoch_].load(std::memory_order_seq_cst) == 0) {
      Recycle(draining_);
      draining_ = nullptr;
      Hooks::Reached(QueueStep::ReaderReleased);
    }
  }

  // Any thread, with blocks no writer can reach: keeps them as spares, freeing those that find
  // no free place.
  void Recycle(Block* list) {
    while (list) {
      Block* reuse = list;
      list = reuse->NextRetired;
      reuse->Claimed.store(0, std::memory_order_relaxed);
      reuse->Next.store(nullptr, std::memory_order_relaxed);
      reuse->NextRetired = nullptr;
      for (Slot& slot : reuse->Slots) slot.Ready.store(false, std::memory_order_relaxed);
      bool kept = false;
      for (std::atomic<Block*>& spare : spares_) {
        Block* none = nullptr;
        if (spare.compare_exchange_strong(none, reuse, std::memory_order_acq_rel)) {
          kept = true;
          break;
        }
      }
      if (!kept) {
        delete reuse;
        FreeList(list);
        return;
      }
    }
  }

  static void FreeList(Block* list) {
    while (list) {
      Block* next = list->NextRetired;
      delete list;
      list = next;
    }
  }

  bool HasItem() const {
    if (tail_index_ < kBlockSize)
      return tail_->Slots[tail_index_].Ready.load(std::memory_order_seq_cst);
    const Block* next = tail_->Next.load(std::memory_order_seq_cst);
    return next && next->Slots[0].Ready.load(std::memory_order_seq_cst);
  }

  bool SpinForItem() const {
    for (int i = 0; i < kSpinChecks; ++i) {
      if (HasItem()) return true;
      if (completed_.load(std::memory_order_relaxed)) return false;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    return false;
  }

  static constexpr int kSpinChecks = 2000;  // some tens of microseconds

  // Each write changes writers_ twice: alone on its line, it does not evict what the reader
  // keeps looking at while it waits.
  alignas(64) std::atomic<int> writers_[2] = {};  // writes under way, per epoch
  alignas(64) std::atomic<Block*> head_;          // newest block; writers claim its slots
  std::atomic<uint32_t> epoch_{0};                // 0 or 1
  // Passed blocks kept for the writers to link again: a fresh block would cost an allocation
  // and a first touch of all its memory.
  std::atomic<Block*> spares_[4] = {};
  std::atomic<bool> completed_{false};
  std::atomic<bool> reader_sleeping_{false};
  WakeWord wake_;
  alignas(64) Block* tail_;  // the reader's block; tail_index_ is its next slot to read
  size_t tail_index_ = 0;
  Block* retired_ = nullptr;   // passed since the last switch of the epoch
  Block* draining_ = nullptr;  // passed before it, waiting for the old epoch's writes
  uint32_t draining_epoch_ = 0;
};

}  // namespace vc::core
