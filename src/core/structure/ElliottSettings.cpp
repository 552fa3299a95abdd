/*
 * Holds the member table of the Elliott settings and answers comparison and text output from it.
 * ComputeClosed reads the sensitivity and the in-progress switch for the analysis, and the colours
 * and line width for drawing.
 */
#include "core/structure/ElliottSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = ElliottSettings;
// A row is what makes a field count in operator== and ToString, so a new setting needs one here.
// The sensitivity runs from 1 to 15 in steps of 0.5, so a value such as 2.5 is on the grid.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::AtrMultiple>("AtrMultiple",
                            {.Label = "Sensibilidad (retroceso en ATR para confirmar un pivote)",
                             .Group = "Ondas",
                             .Minimum = 1,
                             .Maximum = 15,
                             .Step = 0.5}),
    Member<&S::ShowInProgress>("ShowInProgress",
                               {.Label = "Mostrar la onda en curso", .Group = "Ondas"}),
    Member<&S::ImpulseColor>(
        "ImpulseColor",
        {.Label = "Color del impulso", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::CorrectionColor>("CorrectionColor", {.Label = "Color de la corrección",
                                                    .Group = "Visual",
                                                    .Kind = SettingAttribute::kColorKind}),
    Member<&S::InProgressColor>("InProgressColor", {.Label = "Color de la onda en curso",
                                                    .Group = "Visual",
                                                    .Kind = SettingAttribute::kColorKind}),
    Member<&S::LineWidth>(
        "LineWidth",
        {.Label = "Grosor de las lineas", .Group = "Visual", .Minimum = 1, .Maximum = 6}),
};
constexpr FieldTable<S> kTable("ElliottSettings", kMembers);

}  // namespace

// Returns the one shared table, not a copy, and it lives as long as the program.
const FieldTable<ElliottSettings>& ElliottSettings::Table() { return kTable; }

bool ElliottSettings::operator==(const ElliottSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const ElliottSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
