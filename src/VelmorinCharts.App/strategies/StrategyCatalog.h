#pragma once

#include <string>
#include <vector>

namespace vc::app {

// One strategy a chart can run: its key in the strategy files, its name and what it does.
struct StrategyEntry {
  std::string Key;
  std::string Name;
  std::string Description;

  bool operator==(const StrategyEntry&) const = default;
};

std::string ToString(const StrategyEntry& entry);

// The strategies that can be added to a chart, in the order the catalog shows them.
class StrategyCatalog {
 public:
  static const std::vector<StrategyEntry>& All();
};

}  // namespace vc::app
