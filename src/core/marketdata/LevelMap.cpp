/*
 * Appends price levels in order of arrival and indexes them by tick, through a dense slot window
 * or, for wide ranges, a sparse index. Add does not look for an existing level, so the tick must
 * be new.
 */
#include "core/marketdata/LevelMap.h"

#include <algorithm>

namespace vc::core {

// The returned reference holds only until the next Add, which may move the entries.
PriceLevel& LevelMap::Add(int32_t ticks) {
  const int32_t index = static_cast<int32_t>(entries_.size());
  if (entries_.empty()) entries_.reserve(16);
  entries_.push_back(Entry{ticks, PriceLevel{}});
  if (sparse_) {
    sparse_index_.emplace(ticks, index);
    return entries_.back().Level;
  }
  const int64_t offset = static_cast<int64_t>(ticks) - base_;
  if (slots_.empty() || offset < 0 || offset >= static_cast<int64_t>(slots_.size())) {
    int64_t low = ticks;
    int64_t high = ticks;
    if (!slots_.empty()) {
      low = std::min<int64_t>(low, base_);
      high = std::max<int64_t>(high, base_ + static_cast<int64_t>(slots_.size()) - 1);
    }
    // The new entry is already in entries_, so the rebuild gives it its slot too.
    Reindex(low, high);
  } else {
    // Slots store the index plus one, as 0 marks an empty slot.
    slots_[static_cast<size_t>(offset)] = index + 1;
  }
  return entries_.back().Level;
}

void LevelMap::Reindex(int64_t low, int64_t high) {
  // Leave room on both sides so a drifting price does not rebuild the window at every level.
  const int64_t span = high - low + 1;
  // A first level at 100 gets a margin of 16, so the window runs from 84 to 116.
  const int64_t margin = std::max<int64_t>(16, span / 2);
  if (span + 2 * margin > kMaxDenseSlots) {
    sparse_ = true;
    slots_.clear();
    slots_.shrink_to_fit();
    sparse_index_.reserve(entries_.size() * 2);
    for (size_t i = 0; i < entries_.size(); ++i) {
      sparse_index_.emplace(entries_[i].Ticks, static_cast<int32_t>(i));
    }
    return;
  }
  base_ = low - margin;
  slots_.assign(static_cast<size_t>(span + 2 * margin), 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    slots_[static_cast<size_t>(entries_[i].Ticks - base_)] = static_cast<int32_t>(i) + 1;
  }
}

}  // namespace vc::core
