#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "rangos_rupturas" indicator: the detection and trading switches of the range
// scanner, the pattern scanner and the ranges strategy; a new value holds the defaults. Stored
// values are never bounded here; the strategy bounds its own copy.
struct RangeStrategySettings {
  // period of the average true range, bars [2 to 100]
  int32_t AtrPeriod = 14;
  // candles of the impulse that must precede a range
  int32_t ImpulseCandles = 4;
  // smallest size of that impulse, multiple of the ATR
  double ImpulseAtrMultiple = 3;
  // fewest touches of the range edges [2 to 10]
  int32_t MinTouches = 3;
  // touch tolerance, percent of the range height
  double TouchTolerancePercent = 10;
  // shortest range, candles [4 to 500]
  int32_t MinRangeCandles = 24;
  // longest range, candles [the bounded MinRangeCandles to 1000]
  int32_t MaxRangeCandles = 192;
  // tallest range, multiple of the ATR
  double MaxHeightAtr = 10;
  // plan trades on false breakouts
  bool TradeFalseBreakouts = true;
  // false-breakout trades only as buys
  bool OnlyLongFalseBreakouts = false;
  // smallest reward-to-risk ratio of a false-breakout trade
  double MinRiskRewardFalseBreakout = 3;
  // plan trades on breakouts (retest)
  bool TradeBreakouts = true;
  // plan trades inside the range: a limit buy at the floor, a limit sell at the ceiling
  bool TradeRange = false;
  // stop distance, percent of the range height, rounded to whole ticks
  double StopPercentOfRange = 15;
  // smallest stop distance, ticks [at least 1]
  int32_t MinStopTicks = 4;
  // smallest reward-to-risk ratio of range and breakout trades
  double MinRiskRewardRange = 2;
  // hour of the day, Madrid time, from which no trades inside the range are planned
  int32_t EveningCutoffHour = 19;
  // number of most recent ranges drawn, and likewise of patterns
  int32_t ShowLastRanges = 4;
  // also search chart patterns and plan their trades
  bool TradePatterns = true;
  // shortest pattern, candles [5 to 200]
  int32_t MinPatternCandles = 20;
  // longest pattern, candles [the bounded MinPatternCandles plus 4, to 500]
  int32_t MaxPatternCandles = 96;

  static const FieldTable<RangeStrategySettings>& Table();
  bool operator==(const RangeStrategySettings& other) const;

  // A copy with the candle and touch counts held within what the scanners can work with; the
  // other members are copied unchanged.
  RangeStrategySettings Normalized() const;
  // Equal settings hash alike, so a strategy can tell a change of its settings cheaply.
  size_t Hash() const;
};

std::string ToString(const RangeStrategySettings& settings);

}  // namespace vc::core

template <>
struct std::hash<vc::core::RangeStrategySettings> {
  size_t operator()(const vc::core::RangeStrategySettings& settings) const {
    return settings.Hash();
  }
};
