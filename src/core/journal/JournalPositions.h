#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vc::core {

// What one open position of the journal belongs to. Texts compare exactly (case-sensitive).
struct JournalPositionKey {
  std::string Symbol;
  std::string Account;
  bool IsReal = false;

  bool operator==(const JournalPositionKey&) const = default;
};

// The journal's state of one position key.
struct OpenPosition {
  int32_t Quantity = 0;     // signed: positive long, negative short, 0 flat
  double AveragePrice = 0;  // weighted average entry of the open quantity; 0 once flat
  double EntryTime = 0;     // Unix seconds of the fill that opened it from flat or reversed it
};

struct JournalPosition {
  JournalPositionKey Key;
  OpenPosition Position;
};

// The positions of the journal in the order they were first seen, which is also the order of
// the file; at most one entry per key. There are only ever a few, so a plain list serves.
class JournalPositions {
 public:
  const std::vector<JournalPosition>& Entries() const { return entries_; }
  // The key's position; null when there is none.
  OpenPosition* Find(const JournalPositionKey& key);
  const OpenPosition* Find(const JournalPositionKey& key) const;
  // The key's position, a flat one appended when there is none.
  OpenPosition& FindOrAdd(const JournalPositionKey& key);
  // Replaces the key's position in its place, or appends it.
  void Set(const JournalPositionKey& key, const OpenPosition& position);
  bool Remove(const JournalPositionKey& key);
  // Removes every position with this real flag; how many went.
  size_t RemoveAll(bool is_real);

 private:
  std::vector<JournalPosition> entries_;
};

}  // namespace vc::core
