#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/indicators/Indicator.h"

namespace vc::core {

// A read-only registry of indicators by key (ordinal, case-sensitive), enumerated in the order
// it was built.
class IndicatorMap {
 public:
  IndicatorMap() = default;
  // Throws InvalidOperationError when two indicators share a key.
  explicit IndicatorMap(std::vector<IndicatorPtr> indicators);

  // nullptr for a key it does not hold.
  const Indicator* Find(std::string_view key) const;
  size_t size() const { return ordered_.size(); }
  std::vector<IndicatorPtr>::const_iterator begin() const { return ordered_.begin(); }
  std::vector<IndicatorPtr>::const_iterator end() const { return ordered_.end(); }

 private:
  std::vector<IndicatorPtr> ordered_;
  std::map<std::string, const Indicator*, std::less<>> by_key_;
};

}  // namespace vc::core
