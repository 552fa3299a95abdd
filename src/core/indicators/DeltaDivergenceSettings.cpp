/*
 * Describes the settings of the delta divergence indicator in one list, kMembers, with names,
 * Spanish labels, groups and limits. The table built from it serves equality and text output, so a
 * field without an entry here would be left out of both.
 */
#include "core/indicators/DeltaDivergenceSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = DeltaDivergenceSettings;
// Each width starts at 1 here, while DeltaDivergenceIndicator::Pivots also copes with 0 and
// negative values by itself. A larger RightBars makes a pivot show up later, because that many
// candles must follow it. The limits of MinBarsBetween and MaxBarsBetween are separate and do not
// tie one to the other: a minimum of 200 with a maximum of 100 fits both ranges yet matches no
// pair.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::LeftBars>("LeftBars", {.Label = "Velas a la izquierda del pivote",
                                      .Group = "Pivotes",
                                      .Minimum = 1,
                                      .Maximum = 50}),
    Member<&S::RightBars>("RightBars", {.Label = "Velas a la derecha del pivote",
                                        .Group = "Pivotes",
                                        .Minimum = 1,
                                        .Maximum = 50}),
    Member<&S::MinBarsBetween>("MinBarsBetween", {.Label = "Distancia mínima entre pivotes (velas)",
                                                  .Group = "Pivotes",
                                                  .Minimum = 1,
                                                  .Maximum = 500}),
    Member<&S::MaxBarsBetween>("MaxBarsBetween", {.Label = "Distancia máxima entre pivotes (velas)",
                                                  .Group = "Pivotes",
                                                  .Minimum = 2,
                                                  .Maximum = 2000}),
    Member<&S::Timezone>(
        "Timezone",
        {.Label = "Zona horaria de la sesión (el delta se reinicia cada día)", .Group = "Pivotes"}),
    Member<&S::DetectBullish>(
        "DetectBullish",
        {.Label = "Alcistas regulares (precio baja, delta sube)", .Group = "Filtros"}),
    Member<&S::DetectBearish>(
        "DetectBearish",
        {.Label = "Bajistas regulares (precio sube, delta baja)", .Group = "Filtros"}),
    Member<&S::DetectHidden>("DetectHidden",
                             {.Label = "Incluir ocultas (continuación)", .Group = "Filtros"}),
    Member<&S::BullishColor>(
        "BullishColor",
        {.Label = "Color alcista", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::BearishColor>(
        "BearishColor",
        {.Label = "Color bajista", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::LineWidth>(
        "LineWidth",
        {.Label = "Grosor de la línea (px)", .Group = "Visual", .Minimum = 1, .Maximum = 6}),
    Member<&S::ShowLabel>("ShowLabel", {.Label = "Mostrar la etiqueta DLT", .Group = "Visual"}),
};
constexpr FieldTable<S> kTable("DeltaDivergenceSettings", kMembers);

}  // namespace

// Hands out the one shared table, which lives as long as the program.
const FieldTable<DeltaDivergenceSettings>& DeltaDivergenceSettings::Table() { return kTable; }

// Compares through the table rather than member by member, so the list above decides what counts
// as a difference.
bool DeltaDivergenceSettings::operator==(const DeltaDivergenceSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const DeltaDivergenceSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
