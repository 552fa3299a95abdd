#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

// What the MES hedge is configured with. The timeframe codes may be null: a "hedge.json" that
// holds null for one reads as null, which normalising turns into the default.
struct HedgeSettings {
  int32_t Contracts = 1;
  std::optional<std::string> EntryTimeframe = "H4";
  std::optional<std::string> ExitTimeframe = "H1";
  bool ContextFilter = true;
  std::optional<std::string> ContextTimeframe = "D1";
  int32_t SwingLength = 50;
  int32_t SlippageTicks = 2;

  bool operator==(const HedgeSettings& other) const = default;
};

std::string ToString(const HedgeSettings& settings);

}  // namespace vc::core
