/*
 * Keeps one constant row per setting and builds from them the table behind the record's equality,
 * its text and the descriptions that editing code can read. Table, operator== and ToString all go
 * through that one object, so a new field in the struct needs a row here too, or comparison and
 * text pass over it. The default values stay in the struct and not in the rows.
 */
#include "core/indicators/ParabolicSarSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = ParabolicSarSettings;
// The name in quotes is a literal separate from the member pointer, so renaming a field means
// changing both. The colour rows set a kind in place of a numeric range.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Start>("Start", {.Label = "Paso inicial",
                                .Group = "Parabolic SAR",
                                .Minimum = 0.001,
                                .Maximum = 0.5,
                                .Step = 0.005,
                                .Tooltip = "Aceleración con la que arranca cada tendencia."}),
    Member<&S::Increment>(
        "Increment",
        {.Label = "Incremento",
         .Group = "Parabolic SAR",
         .Minimum = 0.001,
         .Maximum = 0.5,
         .Step = 0.005,
         .Tooltip = "Cuánto sube la aceleración cada vez que el precio hace un nuevo extremo."}),
    Member<&S::Maximum>("Maximum", {.Label = "Máximo",
                                    .Group = "Parabolic SAR",
                                    .Minimum = 0.01,
                                    .Maximum = 1,
                                    .Step = 0.01,
                                    .Tooltip = "Tope de la aceleración."}),
    Member<&S::UpColor>("UpColor", {.Label = "Color en tendencia alcista",
                                    .Group = "Visual",
                                    .Kind = SettingAttribute::kColorKind}),
    Member<&S::DownColor>("DownColor", {.Label = "Color en tendencia bajista",
                                        .Group = "Visual",
                                        .Kind = SettingAttribute::kColorKind}),
    Member<&S::DotSize>(
        "DotSize", {.Label = "Tamaño del punto", .Group = "Visual", .Minimum = 1, .Maximum = 6}),
};
// Being constexpr, the table is complete before dynamic initialisation starts, so Table() can be
// used from other static objects.
constexpr FieldTable<S> kTable("ParabolicSarSettings", kMembers);

}  // namespace

const FieldTable<ParabolicSarSettings>& ParabolicSarSettings::Table() { return kTable; }

bool ParabolicSarSettings::operator==(const ParabolicSarSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const ParabolicSarSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
