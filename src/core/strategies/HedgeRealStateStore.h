#pragma once

#include <string>

#include "core/strategies/HedgeRealState.h"

namespace vc::core {

// The real hedge book's file ("hedge-real.json", beside "hedge.json"). Keeps nothing in memory.
class HedgeRealStateStore {
 public:
  explicit HedgeRealStateStore(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  // The stored state as it is; the empty state when the file is missing, null, unreadable or of
  // the wrong shape. Never fails and never touches the file.
  HedgeRealState Load() const;
  // Writes the state compactly through "hedge-real.tmp"; a write failure reaches the caller.
  void Save(const HedgeRealState& state) const;

 private:
  std::string path_;
};

}  // namespace vc::core
