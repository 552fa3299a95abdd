/*
 * Describes the fields of the ATR stop settings once, in a constant table, and lets equality and
 * text output run over that table instead of naming the fields again.
 */
#include "core/indicators/AtrStopSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = AtrStopSettings;
// A field added to the struct needs an entry here too: without one, two settings that differ in it
// compare equal and ToString leaves it out. The indicator does not rely on the limits given here,
// since Compute raises a period below 1 by itself.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Period>(
        "Period",
        {.Label = "Periodo del ATR", .Group = "ATR Stop-loss", .Minimum = 1, .Maximum = 200}),
    Member<&S::Multiplier>("Multiplier",
                           {.Label = "Multiplicador",
                            .Group = "ATR Stop-loss",
                            .Minimum = 0.5,
                            .Maximum = 20,
                            .Step = 0.5,
                            .Tooltip = "Distancia del stop al cierre, en veces el ATR."}),
    Member<&S::LongColor>("LongColor", {.Label = "Color del stop en largos",
                                        .Group = "Visual",
                                        .Kind = SettingAttribute::kColorKind}),
    Member<&S::ShortColor>("ShortColor", {.Label = "Color del stop en cortos",
                                          .Group = "Visual",
                                          .Kind = SettingAttribute::kColorKind}),
    Member<&S::LineWidth>(
        "LineWidth",
        {.Label = "Grosor de la línea", .Group = "Visual", .Minimum = 1, .Maximum = 6}),
};
constexpr FieldTable<S> kTable("AtrStopSettings", kMembers);

}  // namespace

// The table has static storage, so the returned reference stays valid for the whole run.
const FieldTable<AtrStopSettings>& AtrStopSettings::Table() { return kTable; }

bool AtrStopSettings::operator==(const AtrStopSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const AtrStopSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
