/*
 * Describes the trade mark settings in one table, from which equality and the text form are both
 * derived. A field added to the struct needs a row here, since the table can only compare and
 * print what it lists.
 */
#include "core/journal/TradesOnChartSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = TradesOnChartSettings;
// Each row binds a name to a field through a member pointer. Default values are not given here but
// in the struct, and have to fit the limits: the arrow's 14 lies within 6 to 40.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::ShowPaper>("ShowPaper", {.Label = "Mostrar trades simulados", .Group = "Origen"}),
    Member<&S::ShowReal>("ShowReal", {.Label = "Mostrar trades reales", .Group = "Origen"}),
    Member<&S::ShowExit>("ShowExit", {.Label = "Marcar la salida", .Group = "Visual"}),
    Member<&S::ArrowSize>(
        "ArrowSize",
        {.Label = "Tamaño de la flecha", .Group = "Visual", .Minimum = 6, .Maximum = 40}),
    Member<&S::LineOpacityPercent>("LineOpacityPercent", {.Label = "Opacidad de la línea (%)",
                                                          .Group = "Visual",
                                                          .Minimum = 0,
                                                          .Maximum = 100,
                                                          .Step = 5}),
    Member<&S::BuyColor>(
        "BuyColor",
        {.Label = "Color de compra", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::SellColor>(
        "SellColor",
        {.Label = "Color de venta", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::LineColor>(
        "LineColor",
        {.Label = "Color de la línea", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
};
// Being constexpr, the table is ready before any dynamic initialization, so the reference Table
// returns can be used at any time.
constexpr FieldTable<S> kTable("TradesOnChartSettings", kMembers);

}  // namespace

const FieldTable<TradesOnChartSettings>& TradesOnChartSettings::Table() { return kTable; }

bool TradesOnChartSettings::operator==(const TradesOnChartSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const TradesOnChartSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
