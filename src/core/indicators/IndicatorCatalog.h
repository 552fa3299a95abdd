#pragma once

#include <memory>
#include <string_view>

#include "core/indicators/IndicatorMap.h"
#include "core/indicators/IndicatorSelection.h"

namespace vc::core {

// The program's indicators, built once on first use and never changed.
class IndicatorCatalog {
 public:
  static const IndicatorMap& All();
  // The same registry as a shared pointer, for owners that also accept other catalogs.
  static const std::shared_ptr<const IndicatorMap>& Shared();
  // The key with its default settings and no id; throws KeyNotFoundError for an unknown key.
  static IndicatorSelection DefaultSelection(std::string_view key);
};

}  // namespace vc::core
