#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

// Detection and trading switches of the range scanner, the pattern scanner, the
// "rangos_rupturas" indicator and the ranges strategy.
struct RangeStrategySettings {
  int32_t AtrPeriod = 14;
  int32_t ImpulseCandles = 4;
  double ImpulseAtrMultiple = 3.0;
  int32_t MinTouches = 3;
  double TouchTolerancePercent = 10.0;
  int32_t MinRangeCandles = 24;
  int32_t MaxRangeCandles = 192;
  double MaxHeightAtr = 10.0;
  bool TradeFalseBreakouts = true;
  bool OnlyLongFalseBreakouts = false;
  double MinRiskRewardFalseBreakout = 3.0;
  bool TradeBreakouts = true;
  bool TradeRange = false;
  double StopPercentOfRange = 15.0;
  int32_t MinStopTicks = 4;
  double MinRiskRewardRange = 2.0;
  int32_t EveningCutoffHour = 19;
  int32_t ShowLastRanges = 4;
  bool TradePatterns = true;
  int32_t MinPatternCandles = 20;
  int32_t MaxPatternCandles = 96;

  bool operator==(const RangeStrategySettings& other) const;
};

std::string ToString(const RangeStrategySettings& settings);

}  // namespace vc::core
