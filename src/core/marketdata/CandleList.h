#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "core/marketdata/FrozenCandle.h"

namespace vc::core {

using FrozenCandlePtr = std::shared_ptr<const FrozenCandle>;
// The engine's shared array of frozen closed candles. Its length is its capacity: entries past
// the count a list was given may still be empty, or be written later by the engine.
using FrozenCandleArray = std::vector<FrozenCandlePtr>;

// The candles of one snapshot: the leading closed_count entries of a shared array of closed
// candles, then the forming candle when there is one. Immutable: the engine never writes an
// entry below a count it has handed out, so the list reads the same forever.
class CandleList {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = FrozenCandle;
    using difference_type = std::ptrdiff_t;
    using pointer = const FrozenCandle*;
    using reference = const FrozenCandle&;

    Iterator() = default;
    Iterator(const CandleList* list, int32_t index) : list_(list), index_(index) {}
    reference operator*() const { return (*list_)[index_]; }
    pointer operator->() const { return &(*list_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const CandleList* list_ = nullptr;
    int32_t index_ = 0;
  };

  CandleList(std::shared_ptr<const FrozenCandleArray> closed, int32_t closed_count,
             FrozenCandlePtr live);

  // The shared list with no candle.
  static const CandleList& Empty();

  int32_t Count() const { return closed_count_ + (live_ ? 1 : 0); }
  size_t size() const { return static_cast<size_t>(Count()); }
  bool empty() const { return Count() == 0; }
  // The forming candle, or nullptr.
  const FrozenCandlePtr& Live() const { return live_; }
  int32_t ClosedCount() const { return closed_count_; }
  // Length of the shared array the closed candles sit in.
  int32_t ClosedCapacity() const { return static_cast<int32_t>(closed_->size()); }

  // Throws ArgumentOutOfRangeError("index") outside 0 .. Count() - 1.
  const FrozenCandle& operator[](int32_t index) const;
  // The same candle as a shared pointer.
  const FrozenCandlePtr& At(int32_t index) const;

  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, Count()); }

  // Identity: the same array, count and forming candle.
  bool operator==(const CandleList& other) const {
    return closed_ == other.closed_ && closed_count_ == other.closed_count_ && live_ == other.live_;
  }

 private:
  std::shared_ptr<const FrozenCandleArray> closed_;
  int32_t closed_count_;
  FrozenCandlePtr live_;
};

}  // namespace vc::core
