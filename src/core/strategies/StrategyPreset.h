#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/strategies/AutoStrategySettings.h"
#include "core/structure/StrongObSettings.h"

namespace vc::core {

// A tested Strong OB configuration as the replay exports it and the settings dialog imports it.
struct StrategyPreset {
  std::optional<std::string> Strategy = std::string(AutoStrategySettings::StrongObKey);
  std::optional<std::string> Instrument = std::string();
  int32_t TimeframeSeconds = 0;
  std::optional<AutoStrategySettings> Settings = AutoStrategySettings{};
  std::optional<StrongObSettings> Ob = StrongObSettings{};

  // The timeframe for people: "30 s", "5 min", "1 h", "1 d"; empty when none is given.
  std::string TimeframeText() const;

  // The indented JSON of the preset with its settings normalised.
  std::string ToJson() const;
  // The preset of an exported Strong OB configuration with its settings normalised; none for
  // anything else (not JSON, null, another strategy). Never throws.
  static std::optional<StrategyPreset> FromJson(std::string_view text);

  bool operator==(const StrategyPreset& other) const = default;
};

std::string ToString(const StrategyPreset& preset);

}  // namespace vc::core
