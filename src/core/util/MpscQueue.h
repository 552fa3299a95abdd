#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <utility>

#include "core/util/WakeWord.h"

namespace vc::core {

// Why a wait of the reader of an MpscQueue ended.
enum class QueueWait {
  ItemReady,  // at least one item can be read
  Completed,  // the queue was completed and holds nothing more
  TimedOut,
};

// An unbounded queue with many writers and exactly one reader (a linked list after D. Vyukov).
// Writers never block and take no lock: one exchange, one store, and a wake-up only while the
// reader sleeps. Items are read strictly in the order the writers' exchanges accepted them.
// Completing the queue refuses later writes and wakes the reader.
template <typename T>
class MpscQueue {
 public:
  MpscQueue() : head_(new Node()), tail_(head_.load()) {}
  ~MpscQueue() {
    Node* node = tail_;
    while (node) {
      Node* next = node->next.load(std::memory_order_acquire);
      delete node;
      node = next;
    }
  }
  MpscQueue(const MpscQueue&) = delete;
  MpscQueue& operator=(const MpscQueue&) = delete;

  // Any thread. False, with nothing queued, once the queue has been completed.
  bool TryWrite(T item) {
    if (completed_.load(std::memory_order_acquire)) return false;
    Node* node = new Node();
    node->value.emplace(std::move(item));
    Node* previous = head_.exchange(node, std::memory_order_acq_rel);
    // Sequentially consistent store and load: either the reader sees this item before it
    // sleeps, or this writer sees the reader asleep and wakes it.
    previous->next.store(node, std::memory_order_seq_cst);
    if (reader_sleeping_.load(std::memory_order_seq_cst)) wake_.Bump();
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
    Node* next = tail_->next.load(std::memory_order_acquire);
    if (!next) return false;
    out = std::move(*next->value);
    next->value.reset();
    delete tail_;
    tail_ = next;
    return true;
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
  struct Node {
    std::atomic<Node*> next{nullptr};
    std::optional<T> value;
  };

  bool HasItem() const { return tail_->next.load(std::memory_order_seq_cst) != nullptr; }

  bool SpinForItem() const {
    for (int i = 0; i < kSpinChecks; ++i) {
      if (tail_->next.load(std::memory_order_acquire) != nullptr) return true;
      if (completed_.load(std::memory_order_relaxed)) return false;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    return false;
  }

  static constexpr int kSpinChecks = 2000;  // some tens of microseconds

  std::atomic<Node*> head_;  // newest node; writers exchange it
  Node* tail_;               // the reader's consumed node; its successor is the next item
  std::atomic<bool> completed_{false};
  std::atomic<bool> reader_sleeping_{false};
  WakeWord wake_;
};

}  // namespace vc::core
