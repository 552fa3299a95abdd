#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/util/WakeWord.h"

namespace vc::core {

// Why a wait of the reader of an MpscQueue ended.
enum class QueueWait {
  ItemReady,  // at least one item can be read
  Completed,  // the queue was completed and holds nothing more
  TimedOut,
};

// The steps of the queue where a test can hold a thread, to replay an interleaving exactly.
enum class QueueStep {
  WriteBegun,      // the writer is inside TryWrite and has changed nothing yet
  WriteClaiming,   // the writer is about to take its place in the queue
  ReaderReleased,  // the reader handed memory of items it has read back for reuse
  ReaderSleeping,  // the reader decided to sleep and is about to
};

// The hooks of a queue outside tests: none, compiled away.
struct NoQueueHooks {
  static void Reached(QueueStep) {}
};

// An unbounded queue with many writers and exactly one reader. Writers append to one vector
// under a mutex held only for the append; the reader swaps that vector for its own emptied one
// and reads the batch without the lock, so a write costs an uncontended lock and a move, and the
// reader takes the lock once per batch. Completing the queue refuses later writes and wakes the
// reader.
//
// Invariant: every item a write accepted is either in incoming_ (under mutex_), or in reading_
// from read_index_ on (reader only); within each, in the order the writes took the mutex, and
// everything in reading_ was accepted before everything in incoming_. completed_ changes only
// under the mutex, before which every accepted write has appended and after which none can: a
// write racing Complete() is either read before the reader hears Completed, or returns false.
// has_incoming_ equals !incoming_.empty() whenever the mutex is free; the reader reads it without
// the lock only to skip the lock when there is nothing to take.
template <typename T, typename Hooks = NoQueueHooks>
class MpscQueue {
 public:
  MpscQueue() = default;
  MpscQueue(const MpscQueue&) = delete;
  MpscQueue& operator=(const MpscQueue&) = delete;

  // Any thread. False, with nothing queued, once the queue has been completed.
  bool TryWrite(T item) {
    Hooks::Reached(QueueStep::WriteBegun);
    Hooks::Reached(QueueStep::WriteClaiming);
    bool wake = false;
    {
      const std::unique_lock lock = Lock();
      if (completed_) return false;
      incoming_.push_back(std::move(item));
      if (incoming_.size() == 1) has_incoming_.store(true, std::memory_order_relaxed);
      // Only the first writer to find the reader asleep pays for the system call.
      wake = std::exchange(reader_sleeping_, false);
    }
    if (wake) wake_.Bump();
    return true;
  }

  // Any thread. Later writes fail; the reader wakes and drains what is left.
  void Complete() {
    bool wake = false;
    {
      const std::unique_lock lock = Lock();
      completed_ = true;
      is_completed_.store(true, std::memory_order_relaxed);
      wake = std::exchange(reader_sleeping_, false);
    }
    if (wake) wake_.Bump();
  }
  bool IsCompleted() const { return is_completed_.load(std::memory_order_relaxed); }

  // Reader only. Sees at least every write that happened before the call.
  bool TryRead(T& out) {
    if (read_index_ == reading_.size() && !TakeIncoming()) return false;
    out = std::move(reading_[read_index_++]);
    return true;
  }

  // Reader only: blocks until an item is ready, the queue is completed and empty, or the time-out
  // (when given) has passed.
  QueueWait WaitToRead(std::optional<std::chrono::nanoseconds> timeout = std::nullopt) {
    using Clock = std::chrono::steady_clock;
    const std::optional<Clock::time_point> deadline =
        timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
    for (;;) {
      if (read_index_ < reading_.size() || has_incoming_.load(std::memory_order_relaxed)) {
        return QueueWait::ItemReady;
      }
      std::optional<std::chrono::nanoseconds> remaining;
      if (deadline) remaining = *deadline - Clock::now();
      const bool expired = remaining && remaining->count() <= 0;
      // A writer that is busy posting usually has the next item ready within microseconds:
      // looking again briefly saves both sides the cost of a sleep and a wake-up.
      if (!expired) SpinForItem();
      uint32_t seen = 0;
      {
        const std::unique_lock lock = Lock();
        reader_sleeping_ = false;
        if (!incoming_.empty()) return QueueWait::ItemReady;
        if (completed_) return QueueWait::Completed;
        if (expired) return QueueWait::TimedOut;
        // Decided under the mutex: a writer that appends after this sees the flag and bumps the
        // word, so the wait below returns at once instead of missing the item.
        reader_sleeping_ = true;
        seen = wake_.Current();
      }
      Hooks::Reached(QueueStep::ReaderSleeping);
      wake_.WaitWhile(seen, remaining);
    }
  }

 private:
  // Reader only, with reading_ all read: swaps in what the writers appended meanwhile.
  bool TakeIncoming() {
    if (!has_incoming_.load(std::memory_order_relaxed)) return false;
    // The read items go now, outside the lock; a batch far larger than usual gives its memory
    // back instead of staying reserved for good.
    reading_.clear();
    if (reading_.capacity() > kKeptCapacity) std::vector<T>().swap(reading_);
    {
      const std::unique_lock lock = Lock();
      reading_.swap(incoming_);
      has_incoming_.store(false, std::memory_order_relaxed);
    }
    read_index_ = 0;
    Hooks::Reached(QueueStep::ReaderReleased);
    return !reading_.empty();
  }

  // The lock is held for a few instructions: a short spin usually gets it without the two system
  // calls of sleeping on it and being woken.
  std::unique_lock<std::mutex> Lock() {
    for (int i = 0; i < kLockSpins; ++i) {
      if (mutex_.try_lock()) return std::unique_lock(mutex_, std::adopt_lock);
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    return std::unique_lock(mutex_);
  }

  void SpinForItem() const {
    for (int i = 0; i < kSpinChecks; ++i) {
      if (has_incoming_.load(std::memory_order_relaxed) ||
          is_completed_.load(std::memory_order_relaxed)) {
        return;
      }
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }

  static constexpr int kSpinChecks = 2000;  // some tens of microseconds
  static constexpr int kLockSpins = 100;
  // About 64 KiB of items stay reserved between batches.
  static constexpr size_t kKeptCapacity = std::max<size_t>(16, 65536 / sizeof(T));

  std::mutex mutex_;
  std::vector<T> incoming_;       // under mutex_
  bool completed_ = false;        // under mutex_
  bool reader_sleeping_ = false;  // under mutex_
  std::atomic<bool> has_incoming_{false};
  std::atomic<bool> is_completed_{false};
  WakeWord wake_;
  // The reader's batch, on a line of its own so the writers' appends do not evict it.
  alignas(64) std::vector<T> reading_;
  size_t read_index_ = 0;
};

}  // namespace vc::core
