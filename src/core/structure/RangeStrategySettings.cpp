#include "core/structure/RangeStrategySettings.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool RangeStrategySettings::operator==(const RangeStrategySettings& other) const {
  return AtrPeriod == other.AtrPeriod && ImpulseCandles == other.ImpulseCandles &&
         SameDouble(ImpulseAtrMultiple, other.ImpulseAtrMultiple) &&
         MinTouches == other.MinTouches &&
         SameDouble(TouchTolerancePercent, other.TouchTolerancePercent) &&
         MinRangeCandles == other.MinRangeCandles && MaxRangeCandles == other.MaxRangeCandles &&
         SameDouble(MaxHeightAtr, other.MaxHeightAtr) &&
         TradeFalseBreakouts == other.TradeFalseBreakouts &&
         OnlyLongFalseBreakouts == other.OnlyLongFalseBreakouts &&
         SameDouble(MinRiskRewardFalseBreakout, other.MinRiskRewardFalseBreakout) &&
         TradeBreakouts == other.TradeBreakouts && TradeRange == other.TradeRange &&
         SameDouble(StopPercentOfRange, other.StopPercentOfRange) &&
         MinStopTicks == other.MinStopTicks &&
         SameDouble(MinRiskRewardRange, other.MinRiskRewardRange) &&
         EveningCutoffHour == other.EveningCutoffHour && ShowLastRanges == other.ShowLastRanges &&
         TradePatterns == other.TradePatterns && MinPatternCandles == other.MinPatternCandles &&
         MaxPatternCandles == other.MaxPatternCandles;
}

std::string ToString(const RangeStrategySettings& settings) {
  return RecordText("RangeStrategySettings")
      .Field("AtrPeriod", settings.AtrPeriod)
      .Field("ImpulseCandles", settings.ImpulseCandles)
      .Field("ImpulseAtrMultiple", settings.ImpulseAtrMultiple)
      .Field("MinTouches", settings.MinTouches)
      .Field("TouchTolerancePercent", settings.TouchTolerancePercent)
      .Field("MinRangeCandles", settings.MinRangeCandles)
      .Field("MaxRangeCandles", settings.MaxRangeCandles)
      .Field("MaxHeightAtr", settings.MaxHeightAtr)
      .Field("TradeFalseBreakouts", settings.TradeFalseBreakouts)
      .Field("OnlyLongFalseBreakouts", settings.OnlyLongFalseBreakouts)
      .Field("MinRiskRewardFalseBreakout", settings.MinRiskRewardFalseBreakout)
      .Field("TradeBreakouts", settings.TradeBreakouts)
      .Field("TradeRange", settings.TradeRange)
      .Field("StopPercentOfRange", settings.StopPercentOfRange)
      .Field("MinStopTicks", settings.MinStopTicks)
      .Field("MinRiskRewardRange", settings.MinRiskRewardRange)
      .Field("EveningCutoffHour", settings.EveningCutoffHour)
      .Field("ShowLastRanges", settings.ShowLastRanges)
      .Field("TradePatterns", settings.TradePatterns)
      .Field("MinPatternCandles", settings.MinPatternCandles)
      .Field("MaxPatternCandles", settings.MaxPatternCandles)
      .Str();
}

}  // namespace vc::core
