#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/structure/RangeStrategySettings.h"

namespace vc::core {

// The settings of one automatic strategy of a chart. Texts and `Ranges` may be null: that is
// what a strategy file without them reads as.
struct AutoStrategySettings {
  static constexpr std::string_view StrongObKey = "strongob";
  static constexpr std::string_view RangesKey = "rangos";
  static constexpr int32_t MaxContracts = 20;

  std::optional<std::string> Strategy = std::string(StrongObKey);
  std::optional<RangeStrategySettings> Ranges = RangeStrategySettings{};
  int32_t Contracts = 1;
  double RiskReward = 1.0;
  int32_t MaxIdleCandles = 20;
  std::optional<std::string> Sessions = "8:00-21:00";
  double DailyLossLimit = 0;
  int32_t MaxLiveOrders = 6;
  int32_t MaxNewOrdersPerCandle = 2;
  int32_t CancelRearmBlockMs = 750;
  double MarginPerContract = 2000;

  // A copy with every member brought into its range: an unknown strategy becomes "strongob",
  // missing ranges their defaults, counts and amounts clamped, the sessions text in its
  // canonical form or "8:00-21:00" when it is not valid.
  AutoStrategySettings Normalized() const;

  bool operator==(const AutoStrategySettings& other) const;
};

std::string ToString(const AutoStrategySettings& settings);

}  // namespace vc::core
