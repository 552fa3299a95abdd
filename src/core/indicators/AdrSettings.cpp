/*
 * Describes the ADR settings in one constant table with names, labels, groups, ranges and
 * tooltips, from which equality and the text form are answered as well. A field without a row
 * would be missing from both.
 */
#include "core/indicators/AdrSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = AdrSettings;
// Days is an upper limit, since AdrBefore averages fewer days when fewer are loaded.
// DayStartHourUtc ends at 23 because 24 would cut the days at the same moments as 0. Color has its
// own kind in place of a range.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Days>("Days",
                     {.Label = "Días para la media",
                      .Group = "ADR",
                      .Minimum = 1,
                      .Maximum = 100,
                      .Tooltip = "Cuántos días anteriores completos entran en el rango medio."}),
    Member<&S::LevelPercent>("LevelPercent",
                             {.Label = "Niveles (% del ADR desde la apertura)",
                              .Group = "ADR",
                              .Minimum = 10,
                              .Maximum = 300,
                              .Step = 10,
                              .Tooltip = "50 = apertura ± la mitad del ADR (un rango medio entero "
                                         "entre los dos niveles); 100 = apertura ± un ADR."}),
    Member<&S::DayStartHourUtc>(
        "DayStartHourUtc", {.Label = "Hora de inicio del día (UTC)",
                            .Group = "ADR",
                            .Minimum = 0,
                            .Maximum = 23,
                            .Tooltip = "El día se corta a esta hora UTC. 0 = medianoche UTC."}),
    Member<&S::ShowOpen>("ShowOpen", {.Label = "Mostrar la apertura del día", .Group = "Visual"}),
    Member<&S::Color>(
        "Color",
        {.Label = "Color de los niveles", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::LineWidth>(
        "LineWidth",
        {.Label = "Grosor de la línea", .Group = "Visual", .Minimum = 1, .Maximum = 6}),
};
// Constant initialization makes the table usable from other static initializers.
constexpr FieldTable<S> kTable("AdrSettings", kMembers);

}  // namespace

const FieldTable<AdrSettings>& AdrSettings::Table() { return kTable; }

// Compares field values by way of the table rows, so the row list decides what makes two settings
// equal.
bool AdrSettings::operator==(const AdrSettings& other) const { return kTable.Equal(*this, other); }

std::string ToString(const AdrSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
