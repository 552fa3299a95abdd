/*
 * Describes the trapped traders settings in one constexpr table: the first four members are the
 * thresholds that Detect applies, the rest shape what BuildOverlay draws. Equality and text output
 * work from the same table.
 */
#include "core/indicators/TrappedTradersSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = TrappedTradersSettings;
// WickDeltaPercent starts at 50 because below half the wick would no longer be traded mostly in
// the candle's favour. A 0 in MinWickSizePercent or MinWickVolumePercent lets that test pass for
// any wick with volume. LabelOffsetPx may be negative and then pulls the tag back: with an arrow
// size of 5 the gap is still 1 px at -16, and from -18 on the tag crosses to the other side of its
// anchor.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::WickDeltaPercent>("WickDeltaPercent", {.Label = "Volumen de la mecha a favor (%)",
                                                      .Group = "Mechas",
                                                      .Minimum = 50,
                                                      .Maximum = 100}),
    Member<&S::MinWickSizePercent>("MinWickSizePercent",
                                   {.Label = "Tamaño mínimo de la mecha (% de la vela)",
                                    .Group = "Mechas",
                                    .Minimum = 0,
                                    .Maximum = 100}),
    Member<&S::MinWickLevels>("MinWickLevels", {.Label = "Niveles de precio mínimos en la mecha",
                                                .Group = "Mechas",
                                                .Minimum = 1,
                                                .Maximum = 20}),
    Member<&S::MinWickVolumePercent>(
        "MinWickVolumePercent", {.Label = "Volumen mínimo de la mecha (% del volumen de la vela)",
                                 .Group = "Mechas",
                                 .Minimum = 0,
                                 .Maximum = 100}),
    Member<&S::ArrowColor>(
        "ArrowColor",
        {.Label = "Color de la flecha", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::ArrowSize>(
        "ArrowSize",
        {.Label = "Tamaño de la flecha", .Group = "Visual", .Minimum = 3, .Maximum = 20}),
    Member<&S::ShowLabels>("ShowLabels",
                           {.Label = "Etiqueta con el porcentaje", .Group = "Visual"}),
    Member<&S::LabelOffsetPx>("LabelOffsetPx", {.Label = "Separación de las etiquetas (px)",
                                                .Group = "Visual",
                                                .Minimum = -50,
                                                .Maximum = 50}),
};
constexpr FieldTable<S> kTable("TrappedTradersSettings", kMembers);

}  // namespace

const FieldTable<TrappedTradersSettings>& TrappedTradersSettings::Table() { return kTable; }

// Goes through the table, so a new setting must be listed in kMembers or a change to it goes
// unnoticed here.
bool TrappedTradersSettings::operator==(const TrappedTradersSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const TrappedTradersSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
