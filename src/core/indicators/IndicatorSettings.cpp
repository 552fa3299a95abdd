/*
 * Compares and prints type-erased settings records through the field table of their type.
 */
#include "core/indicators/IndicatorSettings.h"

namespace vc::core {

bool IndicatorSettings::operator==(const IndicatorSettings& other) const {
  // Copies share one record and two absent settings are both null, so neither case needs the
  // table.
  if (value_ == other.value_) return true;
  if (!value_ || !other.value_ || type_ != other.type_) return false;
  return type_->ErasedEqual(value_.get(), other.value_.get());
}

std::string ToString(const IndicatorSettings& settings) {
  return settings.Type() ? settings.Type()->ErasedText(settings.value_.get()) : std::string();
}

}  // namespace vc::core
