#include "core/structure/StructureSettingsJson.h"

#include "core/util/JsonMembers.h"

namespace vc::core {
namespace {

using Ob = StrongObSettings;
constexpr JsonMember<Ob> kStrongObMembers[] = {
    Member<&Ob::MaxWickPercent>("MaxWickPercent"),
    Member<&Ob::MaxPullbackPercent>("MaxPullbackPercent"),
    Member<&Ob::MinBodyAtr>("MinBodyAtr"),
    Member<&Ob::MinObSizeTicks>("MinObSizeTicks"),
    Member<&Ob::BullishColor>("BullishColor"),
    Member<&Ob::BearishColor>("BearishColor"),
    Member<&Ob::BorderColor>("BorderColor"),
    Member<&Ob::ShowLabel>("ShowLabel"),
};

using Rs = RangeStrategySettings;
constexpr JsonMember<Rs> kRangeStrategyMembers[] = {
    Member<&Rs::AtrPeriod>("AtrPeriod"),
    Member<&Rs::ImpulseCandles>("ImpulseCandles"),
    Member<&Rs::ImpulseAtrMultiple>("ImpulseAtrMultiple"),
    Member<&Rs::MinTouches>("MinTouches"),
    Member<&Rs::TouchTolerancePercent>("TouchTolerancePercent"),
    Member<&Rs::MinRangeCandles>("MinRangeCandles"),
    Member<&Rs::MaxRangeCandles>("MaxRangeCandles"),
    Member<&Rs::MaxHeightAtr>("MaxHeightAtr"),
    Member<&Rs::TradeFalseBreakouts>("TradeFalseBreakouts"),
    Member<&Rs::OnlyLongFalseBreakouts>("OnlyLongFalseBreakouts"),
    Member<&Rs::MinRiskRewardFalseBreakout>("MinRiskRewardFalseBreakout"),
    Member<&Rs::TradeBreakouts>("TradeBreakouts"),
    Member<&Rs::TradeRange>("TradeRange"),
    Member<&Rs::StopPercentOfRange>("StopPercentOfRange"),
    Member<&Rs::MinStopTicks>("MinStopTicks"),
    Member<&Rs::MinRiskRewardRange>("MinRiskRewardRange"),
    Member<&Rs::EveningCutoffHour>("EveningCutoffHour"),
    Member<&Rs::ShowLastRanges>("ShowLastRanges"),
    Member<&Rs::TradePatterns>("TradePatterns"),
    Member<&Rs::MinPatternCandles>("MinPatternCandles"),
    Member<&Rs::MaxPatternCandles>("MaxPatternCandles"),
};

}  // namespace

Json ToJsonValue(const StrongObSettings& settings) {
  return WriteMembers(settings, kStrongObMembers);
}

void ReadJsonValue(const Json& json, StrongObSettings& settings, std::string_view what) {
  settings = ReadMembers(json, kStrongObMembers, AbsentMember::Empty, what);
}

Json ToJsonValue(const RangeStrategySettings& settings) {
  return WriteMembers(settings, kRangeStrategyMembers);
}

void ReadJsonValue(const Json& json, RangeStrategySettings& settings, std::string_view what) {
  settings = ReadMembers(json, kRangeStrategyMembers, AbsentMember::Empty, what);
}

}  // namespace vc::core
