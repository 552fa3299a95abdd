#pragma once

#include <string_view>

#include "core/structure/RangeStrategySettings.h"
#include "core/structure/StrongObSettings.h"
#include "core/util/Json.h"

// The order-block and range settings inside the strategy files and presets, in the one JSON form
// they have wherever they are stored: their field tables, as IndicatorSettingsJson writes and
// reads them. Reading is strict (JsonError on a wrong kind) and a member missing from the text
// gets its type's empty value (0, false, null).
namespace vc::core {

Json ToJsonValue(const StrongObSettings& settings);
void ReadJsonValue(const Json& json, StrongObSettings& settings, std::string_view what);

Json ToJsonValue(const RangeStrategySettings& settings);
void ReadJsonValue(const Json& json, RangeStrategySettings& settings, std::string_view what);

}  // namespace vc::core
