/*
 * Builds the key index once, in the constructor, from the list that also fixes the enumeration
 * order, and answers lookups from it.
 */
#include "core/indicators/IndicatorMap.h"

#include "core/util/Errors.h"

namespace vc::core {

IndicatorMap::IndicatorMap(std::vector<IndicatorPtr> indicators) : ordered_(std::move(indicators)) {
  for (const IndicatorPtr& indicator : ordered_) {
    // The index stores raw pointers, so the objects must stay reachable through ordered_.
    if (!by_key_.emplace(std::string(indicator->Key()), indicator.get()).second) {
      throw InvalidOperationError("Indicador repetido en el catálogo: " +
                                  std::string(indicator->Key()));
    }
  }
}

const Indicator* IndicatorMap::Find(std::string_view key) const {
  auto it = by_key_.find(key);
  return it == by_key_.end() ? nullptr : it->second;
}

}  // namespace vc::core
