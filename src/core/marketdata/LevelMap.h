#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/marketdata/Tick.h"

namespace vc::core {

// The price levels of one candle, keyed by price in whole ticks and iterated in the order of
// their first trade. Lookups go through a dense window of slots around the traded range, so the
// per-trade lookup is an index; a range too wide for the window switches to a hash index.
class LevelMap {
 public:
  struct Entry {
    int32_t Ticks = 0;
    PriceLevel Level;
    bool operator==(const Entry&) const = default;
  };

  PriceLevel* Find(int32_t ticks) {
    const int32_t index = IndexOf(ticks);
    return index < 0 ? nullptr : &entries_[static_cast<size_t>(index)].Level;
  }
  const PriceLevel* Find(int32_t ticks) const {
    const int32_t index = IndexOf(ticks);
    return index < 0 ? nullptr : &entries_[static_cast<size_t>(index)].Level;
  }
  // The level at the price, created empty at the end of the order when missing. The reference
  // stays valid until the next level is added.
  PriceLevel& FindOrAdd(int32_t ticks) {
    const int32_t index = IndexOf(ticks);
    if (index >= 0) return entries_[static_cast<size_t>(index)].Level;
    return Add(ticks);
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  const std::vector<Entry>& Entries() const { return entries_; }

  bool operator==(const LevelMap& other) const { return entries_ == other.entries_; }

 private:
  static constexpr int64_t kMaxDenseSlots = 1 << 16;

  int32_t IndexOf(int32_t ticks) const {
    if (!sparse_) {
      const int64_t offset = static_cast<int64_t>(ticks) - base_;
      if (offset < 0 || offset >= static_cast<int64_t>(slots_.size())) return -1;
      return slots_[static_cast<size_t>(offset)] - 1;
    }
    auto it = sparse_index_.find(ticks);
    return it == sparse_index_.end() ? -1 : it->second;
  }
  PriceLevel& Add(int32_t ticks);
  void Reindex(int64_t low, int64_t high);

  std::vector<Entry> entries_;
  int64_t base_ = 0;            // ticks of slot 0
  std::vector<int32_t> slots_;  // entry index + 1; 0 means no level
  bool sparse_ = false;
  std::unordered_map<int32_t, int32_t> sparse_index_;
};

}  // namespace vc::core
