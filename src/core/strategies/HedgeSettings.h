#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

// The only instrument the hedge trades.
inline constexpr std::string_view HedgedSymbol = "MES";
// The strategy key of every hedge order and fill.
inline constexpr std::string_view HedgeStrategyKey = "hedge";
inline constexpr int32_t MaxSlippageTicks = 20;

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

  // A copy with every member inside its limits: Contracts 1..20, SwingLength 5..500,
  // SlippageTicks 0..MaxSlippageTicks and known timeframe codes (else each member's default).
  HedgeSettings Normalized() const;
  // The code when it names a timeframe (exact, case-sensitive), else the fallback.
  static std::string KnownOr(const std::optional<std::string>& code, std::string_view fallback);

  bool operator==(const HedgeSettings& other) const = default;
};

std::string ToString(const HedgeSettings& settings);

}  // namespace vc::core
