/*
 * Describes the MACD settings in one constant table that pairs each field with its property name
 * and its editor attributes. Equality, text and the JSON form all work from this table.
 */
#include "core/indicators/MacdSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = MacdSettings;
// The names are the keys of stored settings: after a rename the old key is skipped on reading and
// the default comes back. The order here is the order of the written properties. Minimum and
// Maximum serve the editor and are not applied when settings are read.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Fast>("Fast",
                     {.Label = "Media rápida", .Group = "MACD", .Minimum = 2, .Maximum = 200}),
    Member<&S::Slow>("Slow",
                     {.Label = "Media lenta", .Group = "MACD", .Minimum = 3, .Maximum = 400}),
    Member<&S::Signal>("Signal", {.Label = "Señal",
                                  .Group = "MACD",
                                  .Minimum = 1,
                                  .Maximum = 100,
                                  .Tooltip = "Media exponencial de la línea MACD."}),
    Member<&S::MacdColor>(
        "MacdColor",
        {.Label = "Color MACD", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::SignalColor>(
        "SignalColor",
        {.Label = "Color señal", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::PositiveColor>("PositiveColor", {.Label = "Color del histograma positivo",
                                                .Group = "Visual",
                                                .Kind = SettingAttribute::kColorKind}),
    Member<&S::NegativeColor>("NegativeColor", {.Label = "Color del histograma negativo",
                                                .Group = "Visual",
                                                .Kind = SettingAttribute::kColorKind}),
};
constexpr FieldTable<S> kTable("MacdSettings", kMembers);

}  // namespace

// Must return the same object on each call, since IndicatorSettings tells record types apart by
// the table's address.
const FieldTable<MacdSettings>& MacdSettings::Table() { return kTable; }

// A new field needs an entry in kMembers to take part in the comparison.
bool MacdSettings::operator==(const MacdSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const MacdSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
