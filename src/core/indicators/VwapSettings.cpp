/*
 * Describes the VWAP settings once, in a constant table that equality and the text form both work
 * from.
 */
#include "core/indicators/VwapSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = VwapSettings;
// A new field of VwapSettings needs an entry here, or comparison and text will ignore it. Choices
// and ChoiceLabels pair up by position, "week" with "Semanal", so reorder them together.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Anchor>("Anchor", {.Label = "Reinicio",
                                  .Group = "VWAP",
                                  .Choices = {"day", "week", "month"},
                                  .ChoiceLabels = {"Diario", "Semanal", "Mensual"}}),
    Member<&S::Color>("Color",
                      {.Label = "Color", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::LineWidth>(
        "LineWidth",
        {.Label = "Grosor de la linea", .Group = "Visual", .Minimum = 1, .Maximum = 6}),
};
constexpr FieldTable<S> kTable("VwapSettings", kMembers);

}  // namespace

const FieldTable<VwapSettings>& VwapSettings::Table() { return kTable; }

bool VwapSettings::operator==(const VwapSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const VwapSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
