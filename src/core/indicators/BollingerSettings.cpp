/*
 * Describes each Bollinger setting once, in kMembers, with its name, Spanish label, group and
 * limits. Equality and text output both go through the table built from that list, so a new field
 * needs an entry here to take part in them.
 */
#include "core/indicators/BollingerSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = BollingerSettings;
// The minimum of 2 for Period matches the floor that BollingerIndicator::Build applies itself, so
// the two should change together.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Period>(
        "Period",
        {.Label = "Periodos de la media", .Group = "Bandas", .Minimum = 2, .Maximum = 1000}),
    Member<&S::Multiplier>("Multiplier", {.Label = "Amplitud (desviaciones tipicas)",
                                          .Group = "Bandas",
                                          .Minimum = 0.1,
                                          .Maximum = 10,
                                          .Step = 0.1}),
    Member<&S::OnlyWhenRanging>(
        "OnlyWhenRanging",
        {.Label = "Solo en rango (2 de 3 temporalidades del HUD en rango)", .Group = "Bandas"}),
    Member<&S::ShowMiddle>("ShowMiddle", {.Label = "Mostrar la media", .Group = "Visual"}),
    Member<&S::BandColor>(
        "BandColor",
        {.Label = "Color de las bandas", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::MiddleColor>(
        "MiddleColor",
        {.Label = "Color de la media", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::LineWidth>(
        "LineWidth",
        {.Label = "Grosor de las lineas", .Group = "Visual", .Minimum = 1, .Maximum = 6}),
};
constexpr FieldTable<S> kTable("BollingerSettings", kMembers);

}  // namespace

// The reference stays valid for the whole run, because kTable has static storage.
const FieldTable<BollingerSettings>& BollingerSettings::Table() { return kTable; }

bool BollingerSettings::operator==(const BollingerSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const BollingerSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
