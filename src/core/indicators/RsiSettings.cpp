/*
 * Describes the RSI settings in one constant table that also serves their comparison and text, so
 * a field needs a row here to take part in either.
 */
#include "core/indicators/RsiSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = RsiSettings;
// The limits of the two levels meet at 50, so values within them keep the guides in order around
// the fixed middle one, as in 30, 50, 70.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Period>(
        "Period",
        {.Label = "Periodo",
         .Group = "RSI",
         .Minimum = 2,
         .Maximum = 200,
         .Tooltip = "Velas que se usan para medir la fuerza relativa. 14 es el valor clásico."}),
    Member<&S::Overbought>(
        "Overbought",
        {.Label = "Nivel de sobrecompra", .Group = "RSI", .Minimum = 50, .Maximum = 99}),
    Member<&S::Oversold>(
        "Oversold", {.Label = "Nivel de sobreventa", .Group = "RSI", .Minimum = 1, .Maximum = 50}),
    Member<&S::Color>("Color",
                      {.Label = "Color", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
};
constexpr FieldTable<S> kTable("RsiSettings", kMembers);

}  // namespace

const FieldTable<RsiSettings>& RsiSettings::Table() { return kTable; }

bool RsiSettings::operator==(const RsiSettings& other) const { return kTable.Equal(*this, other); }

std::string ToString(const RsiSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
