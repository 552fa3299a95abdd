#pragma once

#include <string_view>

#include "core/strategies/AutoStrategySettings.h"
#include "core/strategies/HedgeRealState.h"
#include "core/strategies/HedgeSettings.h"
#include "core/strategies/StrategyPreset.h"
#include "core/util/Json.h"

// The JSON form of the strategy and hedge records: the member names as declared, in declaration
// order, read strictly (JsonError on a wrong kind). A member missing from the text gets its
// type's empty value (0, false, null), except in `HedgeSettings`, where it keeps its default.
// `StrategyPreset` "TimeframeText" is written and skipped when read.
namespace vc::core {

Json ToJsonValue(const AutoStrategySettings& settings);
void ReadJsonValue(const Json& json, AutoStrategySettings& settings, std::string_view what);

Json ToJsonValue(const StrategyPreset& preset);
void ReadJsonValue(const Json& json, StrategyPreset& preset, std::string_view what);

Json ToJsonValue(const HedgeSettings& settings);
void ReadJsonValue(const Json& json, HedgeSettings& settings, std::string_view what);

Json ToJsonValue(const HedgeRealState& state);
void ReadJsonValue(const Json& json, HedgeRealState& state, std::string_view what);

}  // namespace vc::core
