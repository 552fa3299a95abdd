/*
 * Binds the stack detection settings to one constexpr field table that carries each field's JSON
 * name, Spanish label, group and range. Equality and text output both go through that table, so a
 * field without an entry takes part in neither.
 */
#include "core/indicators/StackedImbalanceSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = StackedImbalanceSettings;
// The ranges are only declared here; equality and text output do not clamp to them. The lower
// bound of 2 for StackedLevels keeps a lone imbalanced level from being offered as a stack.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Ratio>("Ratio", {.Label = "Proporción del desequilibrio (x)",
                                .Group = "Detección",
                                .Minimum = 1,
                                .Maximum = 50,
                                .Step = 0.5}),
    Member<&S::MinVolume>("MinVolume", {.Label = "Volumen mínimo del nivel",
                                        .Group = "Detección",
                                        .Minimum = 0,
                                        .Maximum = 100000,
                                        .Step = 1}),
    Member<&S::StackedLevels>(
        "StackedLevels",
        {.Label = "Niveles contiguos", .Group = "Detección", .Minimum = 2, .Maximum = 20}),
};
constexpr FieldTable<S> kTable("StackedImbalanceSettings", kMembers);

}  // namespace

const FieldTable<StackedImbalanceSettings>& StackedImbalanceSettings::Table() { return kTable; }

bool StackedImbalanceSettings::operator==(const StackedImbalanceSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const StackedImbalanceSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
