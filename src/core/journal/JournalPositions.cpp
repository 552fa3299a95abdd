/*
 * Keeps the open positions in a vector searched from the front by the whole key. New entries come
 * in only through FindOrAdd, which searches first and so keeps keys unique. Appending or removing
 * can invalidate pointers and references handed out earlier.
 */
#include "core/journal/JournalPositions.h"

#include <algorithm>
#include <utility>

namespace vc::core {

OpenPosition* JournalPositions::Find(const JournalPositionKey& key) {
  // as_const selects the const overload; without it this function would call itself endlessly.
  return const_cast<OpenPosition*>(std::as_const(*this).Find(key));
}

const OpenPosition* JournalPositions::Find(const JournalPositionKey& key) const {
  for (const JournalPosition& entry : entries_) {
    if (entry.Key == key) return &entry.Position;
  }
  return nullptr;
}

OpenPosition& JournalPositions::FindOrAdd(const JournalPositionKey& key) {
  if (OpenPosition* found = Find(key)) return *found;
  return entries_.emplace_back(JournalPosition{key, {}}).Position;
}

void JournalPositions::Set(const JournalPositionKey& key, const OpenPosition& position) {
  FindOrAdd(key) = position;
}

bool JournalPositions::Remove(const JournalPositionKey& key) {
  return std::erase_if(entries_, [&](const JournalPosition& entry) { return entry.Key == key; }) >
         0;
}

size_t JournalPositions::RemoveAll(bool is_real) {
  return std::erase_if(entries_,
                       [&](const JournalPosition& entry) { return entry.Key.IsReal == is_real; });
}

}  // namespace vc::core
