/*
 * Describes the SMC settings once, as a constant table of members, and answers equality and text
 * for the whole struct from that table. Each entry ties a member pointer to its name, its Spanish
 * label and group and, where they apply, its limits, choices or colour kind. The engine key is
 * compared separately and by hand, because it covers just the five settings that change the
 * computed structure. A change of colour therefore makes two settings unequal while their engine
 * keys stay equal.
 */
#include "core/structure/SmcSettings.h"

#include "core/util/FieldTable.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

using S = SmcSettings;
// The entries follow the declaration order of SmcSettings and keep members of one group together.
// Choices and ChoiceLabels pair up by position, so "bos" in second place is shown as "Solo BOS";
// reordering one list without the other would mislabel the values. Limits are in the unit of the
// setting: with EqualThreshold at 0.1 and an ATR of 20, two highs may lie 2 apart. DayStartsAt
// stays within 0 to 23 because it is an hour; at 18 the trading date is taken after a shift of 6
// hours, which moves 18:00 to midnight of the next date.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::ShowInternal>("ShowInternal",
                             {.Label = "Mostrar estructura interna (BOS/CHoCH de 5 velas)",
                              .Group = "Estructura interna"}),
    Member<&S::InternalShow>("InternalShow",
                             {.Label = "Qué mostrar",
                              .Group = "Estructura interna",
                              .Choices = {"all", "bos", "choch"},
                              .ChoiceLabels = {"BOS y CHoCH", "Solo BOS", "Solo CHoCH"}}),
    Member<&S::ConfluenceFilter>(
        "ConfluenceFilter",
        {.Label = "Filtro de confluencia (descarta rupturas con mecha en contra)",
         .Group = "Estructura interna"}),
    Member<&S::ShowSwing>("ShowSwing",
                          {.Label = "Mostrar estructura swing", .Group = "Estructura swing"}),
    Member<&S::SwingShow>("SwingShow", {.Label = "Qué mostrar",
                                        .Group = "Estructura swing",
                                        .Choices = {"all", "bos", "choch"},
                                        .ChoiceLabels = {"BOS y CHoCH", "Solo BOS", "Solo CHoCH"}}),
    Member<&S::SwingLength>("SwingLength", {.Label = "Longitud del swing (velas)",
                                            .Group = "Estructura swing",
                                            .Minimum = 5,
                                            .Maximum = 500}),
    Member<&S::ShowSwingPoints>("ShowSwingPoints", {.Label = "Mostrar puntos swing (HH/HL/LH/LL)",
                                                    .Group = "Estructura swing"}),
    Member<&S::ShowStrongWeak>(
        "ShowStrongWeak", {.Label = "Mostrar Strong/Weak High/Low", .Group = "Estructura swing"}),
    Member<&S::ShowEqual>(
        "ShowEqual", {.Label = "Mostrar máximos/mínimos iguales (EQH/EQL)", .Group = "EQH/EQL"}),
    Member<&S::EqualLength>(
        "EqualLength",
        {.Label = "Velas de confirmación", .Group = "EQH/EQL", .Minimum = 1, .Maximum = 50}),
    Member<&S::EqualThreshold>("EqualThreshold", {.Label = "Umbral (x ATR 200)",
                                                  .Group = "EQH/EQL",
                                                  .Minimum = 0,
                                                  .Maximum = 1,
                                                  .Step = 0.05}),
    Member<&S::ShowDaily>(
        "ShowDaily", {.Label = "Máximo/mínimo del día anterior (PDH/PDL)", .Group = "Liquidez"}),
    Member<&S::DailyColor>(
        "DailyColor",
        {.Label = "Color diario", .Group = "Liquidez", .Kind = SettingAttribute::kColorKind}),
    Member<&S::ShowWeekly>("ShowWeekly", {.Label = "Máximo/mínimo de la semana anterior (PWH/PWL)",
                                          .Group = "Liquidez"}),
    Member<&S::WeeklyColor>(
        "WeeklyColor",
        {.Label = "Color semanal", .Group = "Liquidez", .Kind = SettingAttribute::kColorKind}),
    Member<&S::ShowMonthly>(
        "ShowMonthly", {.Label = "Máximo/mínimo del mes anterior (PMH/PML)", .Group = "Liquidez"}),
    Member<&S::MonthlyColor>(
        "MonthlyColor",
        {.Label = "Color mensual", .Group = "Liquidez", .Kind = SettingAttribute::kColorKind}),
    Member<&S::DayStartsAt>("DayStartsAt",
                            {.Label = "Hora a la que empieza el día de negociación (Nueva York)",
                             .Group = "Liquidez",
                             .Minimum = 0,
                             .Maximum = 23}),
    Member<&S::ShowZones>("ShowZones",
                          {.Label = "Mostrar zonas Premium/Discount", .Group = "Zonas"}),
    Member<&S::BullishColor>(
        "BullishColor",
        {.Label = "Color alcista", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::BearishColor>(
        "BearishColor",
        {.Label = "Color bajista", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::EquilibriumColor>("EquilibriumColor", {.Label = "Color zona de equilibrio",
                                                      .Group = "Colores",
                                                      .Kind = SettingAttribute::kColorKind}),
};
// The table is built from kMembers alone, so a setting added to the struct but not listed there is
// unknown to Equal and Text. Being constexpr, it is ready before any dynamic initialisation runs.
constexpr FieldTable<S> kTable("SmcSettings", kMembers);

}  // namespace

// A setting that changes what the engine computes belongs both here and in EngineKey(); left out,
// two different structures would count as the same. ConfluenceFilter is compared because it
// decides which internal breaks are found, whereas the show flags only select what is drawn.
bool SmcEngineKey::operator==(const SmcEngineKey& other) const {
  return SwingLength == other.SwingLength && EqualLength == other.EqualLength &&
         SameDouble(EqualThreshold, other.EqualThreshold) && DayStartsAt == other.DayStartsAt &&
         ConfluenceFilter == other.ConfluenceFilter;
}

// The reference stays valid for the whole run, since the table has static storage. Callers that
// use its members need the full FieldTable definition, which the settings header only declares.
const FieldTable<SmcSettings>& SmcSettings::Table() { return kTable; }

// Covers the drawing settings too, so it is stricter than comparing engine keys.
bool SmcSettings::operator==(const SmcSettings& other) const { return kTable.Equal(*this, other); }

std::string ToString(const SmcSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
