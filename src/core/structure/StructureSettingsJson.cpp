/*
 * Moves two settings structs to and from JSON through their own field tables, so a member added to
 * a table needs no change here. Reading assigns the whole struct, so no earlier value survives it.
 */
#include "core/structure/StructureSettingsJson.h"

#include "core/util/FieldTable.h"

namespace vc::core {

Json ToJsonValue(const StrongObSettings& settings) {
  return StrongObSettings::Table().Write(settings);
}

void ReadJsonValue(const Json& json, StrongObSettings& settings, std::string_view what) {
  settings = ReadMembers(json, StrongObSettings::Table().Members(), AbsentMember::Empty, what);
}

Json ToJsonValue(const RangeStrategySettings& settings) {
  return RangeStrategySettings::Table().Write(settings);
}

void ReadJsonValue(const Json& json, RangeStrategySettings& settings, std::string_view what) {
  settings = ReadMembers(json, RangeStrategySettings::Table().Members(), AbsentMember::Empty, what);
}

}  // namespace vc::core
