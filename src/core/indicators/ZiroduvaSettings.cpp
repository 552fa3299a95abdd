/*
 * Describes the fields of ZiroduvaSettings once, in a constant table, and lets the record's other
 * operations work from that description. kMembers lists the fields, kTable wraps the list, and
 * Table() hands it out. Equality and ToString name no fields themselves but pass the record to
 * kTable, so a field added to the struct takes part in them only after it has an entry here. The
 * data is fixed at compile time and nothing in it changes while the program runs.
 */
#include "core/indicators/ZiroduvaSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = ZiroduvaSettings;
// Each entry ties a member pointer to a text name and its display attributes. The name is a
// separate string, so renaming the C++ member leaves it as it was. Default values are not here but
// in the struct's initialisers, so a change to a limit has to be checked against them:
// LiquidityLookbackBars starts at 3000, within 50 to 50000. Choices and ChoiceLabels pair by
// position, "rth_only" with "Solo velas dentro de RTH", and must keep the same length and order.
// Entries with the same Group text belong together, so a differing accent or letter would make
// another group.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::RthStart>(
        "RthStart",
        {.Label = "Inicio de RTH", .Group = "Sesión", .Kind = SettingAttribute::kTimeKind}),
    Member<&S::RthEnd>(
        "RthEnd", {.Label = "Fin de RTH", .Group = "Sesión", .Kind = SettingAttribute::kTimeKind}),
    Member<&S::Timezone>("Timezone", {.Label = "Zona horaria de las sesiones", .Group = "Sesión"}),
    Member<&S::ShowOvernight>("ShowOvernight",
                              {.Label = "Mostrar ONH/ONL (Overnight)", .Group = "Overnight"}),
    Member<&S::OvernightSessionsToLoad>("OvernightSessionsToLoad",
                                        {.Label = "Sesiones overnight a cargar",
                                         .Group = "Overnight",
                                         .Minimum = 1,
                                         .Maximum = 20}),
    Member<&S::OvernightColor>(
        "OvernightColor",
        {.Label = "Color ONH/ONL", .Group = "Overnight", .Kind = SettingAttribute::kColorKind}),
    Member<&S::ShowYesterday>("ShowYesterday",
                              {.Label = "Mostrar niveles diarios (Yesterday)", .Group = "Diario"}),
    Member<&S::DailySessionsToLoad>(
        "DailySessionsToLoad",
        {.Label = "Sesiones diarias a cargar", .Group = "Diario", .Minimum = 1, .Maximum = 60}),
    Member<&S::YesterdayHighLowColor>(
        "YesterdayHighLowColor",
        {.Label = "Color YHOD/YLOD", .Group = "Diario", .Kind = SettingAttribute::kColorKind}),
    Member<&S::ValueAreaColor>(
        "ValueAreaColor",
        {.Label = "Color YVAH/YVAL", .Group = "Diario", .Kind = SettingAttribute::kColorKind}),
    Member<&S::PocColor>(
        "PocColor",
        {.Label = "Color YPOC", .Group = "Diario", .Kind = SettingAttribute::kColorKind}),
    Member<&S::LineWidth>(
        "LineWidth",
        {.Label = "Grosor de las líneas diarias", .Group = "Diario", .Minimum = 1, .Maximum = 10}),
    Member<&S::ShowWeekly>("ShowWeekly",
                           {.Label = "Mostrar niveles semanales (Weekly)", .Group = "Semanal"}),
    Member<&S::WeeklySessionsToLoad>(
        "WeeklySessionsToLoad",
        {.Label = "Semanas a cargar", .Group = "Semanal", .Minimum = 1, .Maximum = 20}),
    Member<&S::WeeklyHighLowColor>(
        "WeeklyHighLowColor",
        {.Label = "Color WHOD/WLOD", .Group = "Semanal", .Kind = SettingAttribute::kColorKind}),
    Member<&S::WeeklyValueAreaColor>(
        "WeeklyValueAreaColor",
        {.Label = "Color WVAH/WVAL", .Group = "Semanal", .Kind = SettingAttribute::kColorKind}),
    Member<&S::WeeklyPocColor>(
        "WeeklyPocColor",
        {.Label = "Color WPOC", .Group = "Semanal", .Kind = SettingAttribute::kColorKind}),
    Member<&S::WeeklyLineWidth>("WeeklyLineWidth", {.Label = "Grosor de las líneas semanales",
                                                    .Group = "Semanal",
                                                    .Minimum = 1,
                                                    .Maximum = 12}),
    Member<&S::ValueAreaPercent>(
        "ValueAreaPercent",
        {.Label = "Value Area (%)", .Group = "Value Area", .Minimum = 10, .Maximum = 100}),
    Member<&S::ValueAreaStep>("ValueAreaStep", {.Label = "Paso de la Value Area (niveles)",
                                                .Group = "Value Area",
                                                .Minimum = 1,
                                                .Maximum = 20}),
    Member<&S::ShowVolumeProfile>("ShowVolumeProfile",
                                  {.Label = "Mostrar el perfil de volumen de las sesiones RTH",
                                   .Group = "Perfil de volumen"}),
    Member<&S::InvalidateOnPriceCross>(
        "InvalidateOnPriceCross",
        {.Label = "Ocultar el nivel al primer toque del precio", .Group = "Niveles"}),
    Member<&S::InvalidationMode>("InvalidationMode",
                                 {.Label = "El toque cuenta en",
                                  .Group = "Niveles",
                                  .Choices = {"rth_only", "any_session"},
                                  .ChoiceLabels = {"Solo velas dentro de RTH", "Cualquier hora"}}),
    Member<&S::ShowLiquidity>(
        "ShowLiquidity",
        {.Label = "Mostrar niveles de liquidez (pivotes sin barrer)", .Group = "Liquidez"}),
    Member<&S::LiquidityPivotBars>("LiquidityPivotBars", {.Label = "Velas a cada lado del pivote",
                                                          .Group = "Liquidez",
                                                          .Minimum = 3,
                                                          .Maximum = 100}),
    Member<&S::LiquidityLookbackBars>("LiquidityLookbackBars",
                                      {.Label = "Velas hacia atrás donde buscar",
                                       .Group = "Liquidez",
                                       .Minimum = 50,
                                       .Maximum = 50000,
                                       .Step = 100}),
    Member<&S::LiquidityLevelsPerSide>("LiquidityLevelsPerSide",
                                       {.Label = "Niveles máximos por lado (los más cercanos)",
                                        .Group = "Liquidez",
                                        .Minimum = 1,
                                        .Maximum = 30}),
    Member<&S::LiquidityColor>("LiquidityColor", {.Label = "Color de la liquidez",
                                                  .Group = "Liquidez",
                                                  .Kind = SettingAttribute::kColorKind}),
    Member<&S::ShowLabels>("ShowLabels", {.Label = "Mostrar etiquetas", .Group = "Visual"}),
};
// Being constexpr, the table is complete before dynamic initialisation begins, so start-up code in
// other source files can already use it. It is built from kMembers, which therefore has to be
// defined above it.
constexpr FieldTable<S> kTable("ZiroduvaSettings", kMembers);

}  // namespace

// Hands out a reference to the one table, which lives as long as the program, so callers neither
// own nor free it. The settings header only forward-declares FieldTable; code that calls methods
// on the result also has to include core/util/FieldTable.h.
const FieldTable<ZiroduvaSettings>& ZiroduvaSettings::Table() { return kTable; }

// Compares by way of the table, which at present has an entry for every data member of the struct.
// A member left out of kMembers would be ignored here, and two records that differ only in it
// would count as equal.
bool ZiroduvaSettings::operator==(const ZiroduvaSettings& other) const {
  return kTable.Equal(*this, other);
}

// Uses the same table as the comparison, so a member without an entry would be missing from the
// text as well.
std::string ToString(const ZiroduvaSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
