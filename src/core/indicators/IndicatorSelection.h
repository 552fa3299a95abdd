#pragma once

#include <optional>
#include <string>

#include "core/indicators/IndicatorSettings.h"

namespace vc::core {

// One configured indicator instance of a chart.
struct IndicatorSelection {
  std::string Key;  // catalog key
  IndicatorSettings Settings;
  std::optional<std::string> Id;  // set when the chart holds several instances of the key

  // The engine's cache key: the id, or the key for the first instance.
  const std::string& InstanceId() const { return Id ? *Id : Key; }

  bool operator==(const IndicatorSelection&) const = default;
};

}  // namespace vc::core
