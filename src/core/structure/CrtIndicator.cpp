/*
 * Supplies the indicator's default settings by wrapping a default-constructed CrtSettings.
 */
#include "core/structure/CrtIndicator.h"

#include "core/structure/CrtSettings.h"

namespace vc::core {

IndicatorSettings CrtIndicator::DefaultSettings() const {
  return IndicatorSettings::Of(CrtSettings{});
}

}  // namespace vc::core
