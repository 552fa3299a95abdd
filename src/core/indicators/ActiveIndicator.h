#pragma once

#include <optional>
#include <string>

#include "core/indicators/IndicatorSettings.h"

namespace vc::core {

// One indicator instance of a chart pane. Equal instances have equal keys and instance ids,
// the same visibility and settings of equal value.
struct ActiveIndicator {
  std::string Key;  // catalog key
  IndicatorSettings Settings;
  bool Visible = true;  // hidden instances stay in the list and in the file
  // Absent for the first instance of a key; key + "#" + number for later ones.
  std::optional<std::string> InstanceId;

  // The instance's id within its list: InstanceId when present, else Key.
  const std::string& Id() const { return InstanceId ? *InstanceId : Key; }

  bool operator==(const ActiveIndicator&) const = default;
};

std::string ToString(const ActiveIndicator& item);

}  // namespace vc::core
