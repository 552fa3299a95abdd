/*
 * Converts four strategy records to and from JSON, with one table per record that pairs its
 * members with their JSON names. Writing and reading a record share its table, so the two
 * directions agree on the names. The ToJsonValue and ReadJsonValue overloads only choose the table
 * and, for reading, how absent members are treated.
 */
#include "core/strategies/StrategyJson.h"

#include "core/structure/StructureSettingsJson.h"
#include "core/util/JsonMembers.h"

namespace vc::core {
namespace {

using As = AutoStrategySettings;
// The strings are the names in the JSON, apart from the C++ names: changing one stops it matching
// JSON written before. A member missing from the table is neither written nor read.
constexpr JsonMember<As> kAutoStrategyMembers[] = {
    Member<&As::Strategy>("Strategy"),
    Member<&As::Ranges>("Ranges"),
    Member<&As::Contracts>("Contracts"),
    Member<&As::RiskReward>("RiskReward"),
    Member<&As::MaxIdleCandles>("MaxIdleCandles"),
    Member<&As::Sessions>("Sessions"),
    Member<&As::DailyLossLimit>("DailyLossLimit"),
    Member<&As::MaxLiveOrders>("MaxLiveOrders"),
    Member<&As::MaxNewOrdersPerCandle>("MaxNewOrdersPerCandle"),
    Member<&As::CancelRearmBlockMs>("CancelRearmBlockMs"),
    Member<&As::MarginPerContract>("MarginPerContract"),
};

using Sp = StrategyPreset;
constexpr JsonMember<Sp> kPresetMembers[] = {
    Member<&Sp::Strategy>("Strategy"),
    Member<&Sp::Instrument>("Instrument"),
    Member<&Sp::TimeframeSeconds>("TimeframeSeconds"),
    Member<&Sp::Settings>("Settings"),
    Member<&Sp::Ob>("Ob"),
    ComputedMember<Sp, &Sp::TimeframeText>("TimeframeText"),
};

using Hs = HedgeSettings;
constexpr JsonMember<Hs> kHedgeMembers[] = {
    Member<&Hs::Contracts>("Contracts"),
    Member<&Hs::EntryTimeframe>("EntryTimeframe"),
    Member<&Hs::ExitTimeframe>("ExitTimeframe"),
    Member<&Hs::ContextFilter>("ContextFilter"),
    Member<&Hs::ContextTimeframe>("ContextTimeframe"),
    Member<&Hs::SwingLength>("SwingLength"),
    Member<&Hs::SlippageTicks>("SlippageTicks"),
};

using Hr = HedgeRealState;
constexpr JsonMember<Hr> kHedgeRealMembers[] = {
    Member<&Hr::OpenContracts>("OpenContracts"),
    Member<&Hr::AppliedExecutions>("AppliedExecutions"),
};

}  // namespace

Json ToJsonValue(const AutoStrategySettings& settings) {
  return WriteMembers(settings, kAutoStrategyMembers);
}

void ReadJsonValue(const Json& json, AutoStrategySettings& settings, std::string_view what) {
  // Replaces the whole record instead of merging into it. The assignment comes after ReadMembers
  // returns, so if that throws, the caller's settings keep their old values.
  settings = ReadMembers(json, kAutoStrategyMembers, AbsentMember::Empty, what);
}

Json ToJsonValue(const StrategyPreset& preset) { return WriteMembers(preset, kPresetMembers); }

void ReadJsonValue(const Json& json, StrategyPreset& preset, std::string_view what) {
  preset = ReadMembers(json, kPresetMembers, AbsentMember::Empty, what);
}

Json ToJsonValue(const HedgeSettings& settings) { return WriteMembers(settings, kHedgeMembers); }

void ReadJsonValue(const Json& json, HedgeSettings& settings, std::string_view what) {
  // The one reader here that passes RecordDefault; the other three pass Empty, so do not copy this
  // line between records without checking that argument.
  settings = ReadMembers(json, kHedgeMembers, AbsentMember::RecordDefault, what);
}

Json ToJsonValue(const HedgeRealState& state) { return WriteMembers(state, kHedgeRealMembers); }

void ReadJsonValue(const Json& json, HedgeRealState& state, std::string_view what) {
  state = ReadMembers(json, kHedgeRealMembers, AbsentMember::Empty, what);
}

}  // namespace vc::core
