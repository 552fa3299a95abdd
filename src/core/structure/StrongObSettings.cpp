/*
 * Holds the constant member table of the strong order-block settings and derives equality and text
 * from it, so both follow the same list. The entries also carry the Spanish labels, groups, limits
 * and colour kinds that describe each setting.
 */
#include "core/structure/StrongObSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = StrongObSettings;
// Percentages are stored as whole numbers and divided by 100 where the candles are tested, so 25
// means a share of 0.25. At the lower limit of MinBodyAtr, 0, a body still has to be positive; at
// 100, MaxWickPercent no longer rejects a candle.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::MaxWickPercent>("MaxWickPercent",
                               {.Label = "Mecha máxima de cada vela (% del rango)",
                                .Group = "Patrón",
                                .Minimum = 0,
                                .Maximum = 100,
                                .Step = 1}),
    Member<&S::MaxPullbackPercent>(
        "MaxPullbackPercent",
        {.Label = "Retroceso máximo entre las dos velas (% del cuerpo de la primera)",
         .Group = "Patrón",
         .Minimum = 0,
         .Maximum = 100,
         .Step = 1}),
    Member<&S::MinBodyAtr>("MinBodyAtr", {.Label = "Cuerpo mínimo de cada vela (en ATR)",
                                          .Group = "Patrón",
                                          .Minimum = 0,
                                          .Maximum = 5,
                                          .Step = 0.1}),
    Member<&S::MinObSizeTicks>("MinObSizeTicks", {.Label = "Tamaño mínimo del OB (ticks)",
                                                  .Group = "Detección",
                                                  .Minimum = 1,
                                                  .Maximum = 200}),
    Member<&S::BullishColor>(
        "BullishColor",
        {.Label = "Color del OB alcista", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::BearishColor>(
        "BearishColor",
        {.Label = "Color del OB bajista", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::BorderColor>(
        "BorderColor",
        {.Label = "Color del borde", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::ShowLabel>("ShowLabel", {.Label = "Mostrar la etiqueta", .Group = "Visual"}),
};
// A new setting must be listed in kMembers as well, or comparison and text will not know it.
constexpr FieldTable<S> kTable("StrongObSettings", kMembers);

}  // namespace

const FieldTable<StrongObSettings>& StrongObSettings::Table() { return kTable; }

// Colours and ShowLabel count too, so settings that find the same blocks can still be unequal.
bool StrongObSettings::operator==(const StrongObSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const StrongObSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
