#pragma once

#include <string_view>

#include "core/structure/RangeStrategySettings.h"
#include "core/structure/StrongObSettings.h"
#include "core/util/Json.h"

// The one JSON form of the order-block and range settings, wherever they are stored: the member
// names as declared, in declaration order. Reading is strict (JsonError on a wrong kind) and a
// member missing from the text gets its type's empty value (0, false, null).
namespace vc::core {

Json ToJsonValue(const StrongObSettings& settings);
void ReadJsonValue(const Json& json, StrongObSettings& settings, std::string_view what);

Json ToJsonValue(const RangeStrategySettings& settings);
void ReadJsonValue(const Json& json, RangeStrategySettings& settings, std::string_view what);

}  // namespace vc::core
