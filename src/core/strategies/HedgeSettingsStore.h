#pragma once

#include <string>

#include "core/strategies/HedgeSettings.h"

namespace vc::core {

// The hedge's settings file ("hedge.json"). Keeps nothing in memory.
class HedgeSettingsStore {
 public:
  explicit HedgeSettingsStore(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  // The stored settings, normalised; the defaults when the file is missing, unreadable, not JSON
  // or of the wrong shape. Never fails and never touches the file.
  HedgeSettings Load() const;
  // Writes the settings normalised, through "hedge.tmp"; a write failure reaches the caller.
  void Save(const HedgeSettings& settings) const;

 private:
  std::string path_;
};

}  // namespace vc::core
