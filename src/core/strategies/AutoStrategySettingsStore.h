#pragma once

#include <string>
#include <vector>

#include "core/strategies/AutoStrategySettings.h"

namespace vc::core {

// One chart's list of automatic strategies in its "strategies_<key>.json" file: an indented JSON
// array of settings objects. Keeps nothing in memory.
class AutoStrategySettingsStore {
 public:
  explicit AutoStrategySettingsStore(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // The stored list, every element normalised; empty when the file is missing, holds null or
  // cannot be read. Never throws.
  std::vector<AutoStrategySettings> Load() const;
  // Writes the list, every element normalised, through a ".tmp" sibling moved over the file. A
  // file there that cannot be read is first kept aside as an unreadable copy, so the strategies
  // it held are not lost. Throws FileError.
  void Save(const std::vector<AutoStrategySettings>& strategies) const;

 private:
  std::string path_;
};

}  // namespace vc::core
