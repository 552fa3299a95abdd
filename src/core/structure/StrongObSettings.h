#pragma once

#include <optional>
#include <string>

namespace vc::core {

// Detection parameters of strong order blocks, shared by the indicator, the Strong OB strategy
// presets and the replay. Texts may be null: JSON null reads into them as null.
struct StrongObSettings {
  double MaxWickPercent = 25;
  double MaxPullbackPercent = 30;
  double MinBodyAtr = 0.5;
  int32_t MinObSizeTicks = 3;
  std::optional<std::string> BullishColor = "#5532cd32";
  std::optional<std::string> BearishColor = "#55fa5050";
  std::optional<std::string> BorderColor = "#ffffd700";
  bool ShowLabel = true;

  bool operator==(const StrongObSettings& other) const;
};

std::string ToString(const StrongObSettings& settings);

}  // namespace vc::core
