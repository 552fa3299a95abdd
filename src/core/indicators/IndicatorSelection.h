#pragma once

#include <optional>
#include <string>

#include "core/indicators/IndicatorSettings.h"

namespace vc::core {

// One configured indicator instance of a chart. Equal selections have equal keys and ids and
// settings of equal value, whatever objects hold them.
struct IndicatorSelection {
  std::string Key;  // catalog key
  IndicatorSettings Settings;
  std::optional<std::string> Id;  // set when the chart holds several instances of the key

  // The engine's cache key: the id, or the key for the first instance.
  const std::string& InstanceId() const { return Id ? *Id : Key; }

  bool operator==(const IndicatorSelection&) const = default;
};

std::string ToString(const IndicatorSelection& selection);

}  // namespace vc::core
