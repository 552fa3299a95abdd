/*
 * Lists the timer box settings in one constant table that serves equality, text output and callers
 * of Table, so the three work from the same set of fields.
 */
#include "core/indicators/BarTimerSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = BarTimerSettings;
// An entry joins a struct member to its name and, where given, to the label, group, limits and
// kind of its setting. BottomInset has a name alone, yet as an entry it still counts in
// comparisons and in the text. A new field must be added here, or a change to it goes unnoticed by
// operator==.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::WarningSeconds>("WarningSeconds",
                               {.Label = "Avisar en los últimos segundos (0 = nunca)",
                                .Group = "Visual",
                                .Minimum = 0,
                                .Maximum = 60}),
    Member<&S::ShowProgress>("ShowProgress",
                             {.Label = "Barra de progreso de la vela", .Group = "Visual"}),
    Member<&S::TextColor>(
        "TextColor",
        {.Label = "Color del texto", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::WarningColor>(
        "WarningColor",
        {.Label = "Color del aviso", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::BackgroundColor>(
        "BackgroundColor",
        {.Label = "Color de fondo", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::ProgressColor>("ProgressColor", {.Label = "Color de la barra de progreso",
                                                .Group = "Visual",
                                                .Kind = SettingAttribute::kColorKind}),
    Member<&S::BottomInset>("BottomInset"),
};
// Built at compile time, so code that runs during static initialisation in other files can already
// use it.
constexpr FieldTable<S> kTable("BarTimerSettings", kMembers);

}  // namespace

const FieldTable<BarTimerSettings>& BarTimerSettings::Table() { return kTable; }

// Comparison goes through the table rather than a defaulted operator because a plain float
// comparison would make a NaN BottomInset differ from itself.
bool BarTimerSettings::operator==(const BarTimerSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const BarTimerSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
