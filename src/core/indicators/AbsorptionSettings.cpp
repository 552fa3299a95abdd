/*
 * Binds the absorption settings to one constant table that gives each field a name, a label, a
 * group and, for numbers, a range. Equality, the text form and the table handed out to callers are
 * all answered from it. They see the struct only through these rows, so a new field needs a row
 * here to count in them.
 */
#include "core/indicators/AbsorptionSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = AbsorptionSettings;
// The numeric ranges follow the meaning of each field. Shares of a whole end at 100, while
// MinEffortVsAveragePercent goes to 1000 because a delta can be several times the mean: 1000 asks
// for ten times the average. Its minimum of 0 is the value that switches that test off.
// LabelOffsetPx is signed, so its range runs to both sides of 0.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::WickPercent>(
        "WickPercent",
        {.Label = "Mecha dominante mínima (%)", .Group = "Mechas", .Minimum = 1, .Maximum = 100}),
    Member<&S::MinWickSizePercent>("MinWickSizePercent",
                                   {.Label = "Tamaño mínimo de la mecha (% de la vela)",
                                    .Group = "Mechas",
                                    .Minimum = 0,
                                    .Maximum = 100}),
    Member<&S::DetectEffortResult>(
        "DetectEffortResult",
        {.Label = "Detectar esfuerzo/resultado (ABS)", .Group = "Esfuerzo/resultado"}),
    Member<&S::EffortThresholdPercent>("EffortThresholdPercent", {.Label = "Umbral de esfuerzo (%)",
                                                                  .Group = "Esfuerzo/resultado",
                                                                  .Minimum = 0,
                                                                  .Maximum = 100}),
    Member<&S::ResultThresholdPercent>("ResultThresholdPercent",
                                       {.Label = "Umbral de resultado (%)",
                                        .Group = "Esfuerzo/resultado",
                                        .Minimum = 0,
                                        .Maximum = 100}),
    Member<&S::MinEffortVsAveragePercent>("MinEffortVsAveragePercent",
                                          {.Label = "Esfuerzo mínimo frente a la media (%)",
                                           .Group = "Esfuerzo/resultado",
                                           .Minimum = 0,
                                           .Maximum = 1000}),
    Member<&S::EffortAverageBars>("EffortAverageBars", {.Label = "Velas para la media de esfuerzo",
                                                        .Group = "Esfuerzo/resultado",
                                                        .Minimum = 1,
                                                        .Maximum = 500}),
    Member<&S::ShowWickLabels>("ShowWickLabels",
                               {.Label = "Etiquetas de mecha", .Group = "Visual"}),
    Member<&S::ShowEffortLabels>("ShowEffortLabels",
                                 {.Label = "Etiquetas de esfuerzo/resultado", .Group = "Visual"}),
    Member<&S::LabelFontSize>(
        "LabelFontSize",
        {.Label = "Tamaño de letra", .Group = "Visual", .Minimum = 6, .Maximum = 24}),
    Member<&S::LabelOffsetPx>("LabelOffsetPx", {.Label = "Separación de las etiquetas (px)",
                                                .Group = "Visual",
                                                .Minimum = -50,
                                                .Maximum = 50}),
};
// Being constexpr, the table is ready before any dynamic initialization, so other static objects
// may use it while they are being built.
constexpr FieldTable<S> kTable("AbsorptionSettings", kMembers);

}  // namespace

// The reference is to a static object, so callers may keep it.
const FieldTable<AbsorptionSettings>& AbsorptionSettings::Table() { return kTable; }

bool AbsorptionSettings::operator==(const AbsorptionSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const AbsorptionSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
