/*
 * Describes the indicator's settings in one table of names, Spanish labels, groups and ranges, and
 * derives equality and text from it. Table() hands the same description to other code, so these
 * uses cannot drift apart.
 */
#include "core/structure/BosPullbackSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = BosPullbackSettings;
// A new setting needs an entry here as well as its field in the struct; without it, two values
// differing only in that field would compare equal and the text would omit it. The numeric entries
// carry a range, the switches do not. The engine does not rely on these ranges: it guards against
// negative bar counts itself.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::LeftBars>("LeftBars", {.Label = "Barras a la izquierda del pivote",
                                      .Group = "Detección",
                                      .Minimum = 1,
                                      .Maximum = 30}),
    Member<&S::RightBars>("RightBars", {.Label = "Barras a la derecha del pivote",
                                        .Group = "Detección",
                                        .Minimum = 1,
                                        .Maximum = 30}),
    Member<&S::LookbackBars>(
        "LookbackBars",
        {.Label = "Barras hacia atrás", .Group = "Detección", .Minimum = 5, .Maximum = 1000}),
    Member<&S::TouchTicks>("TouchTicks", {.Label = "Tolerancia del toque (ticks)",
                                          .Group = "Detección",
                                          .Minimum = 0,
                                          .Maximum = 100}),
    Member<&S::MinUntouchedBars>(
        "MinUntouchedBars",
        {.Label = "Barras mínimas sin tocar", .Group = "Detección", .Minimum = 0, .Maximum = 200}),
    Member<&S::MinExtensionTicks>(
        "MinExtensionTicks",
        {.Label = "Extensión mínima (ticks)", .Group = "Detección", .Minimum = 0, .Maximum = 100}),
    Member<&S::MaxWaitBars>(
        "MaxWaitBars",
        {.Label = "Barras máximas de espera", .Group = "Detección", .Minimum = 1, .Maximum = 2000}),
    Member<&S::ShowDeveloping>("ShowDeveloping",
                               {.Label = "Mostrar los que aún se forman", .Group = "Visual"}),
    Member<&S::ShowPullbackText>("ShowPullbackText",
                                 {.Label = "Mostrar el texto del pullback", .Group = "Visual"}),
    Member<&S::ShowTouchCircle>("ShowTouchCircle",
                                {.Label = "Mostrar el círculo del toque", .Group = "Visual"}),
};
// Being constexpr, the table is ready before any dynamic initialization, so Table() can be called
// even while other globals are being constructed.
constexpr FieldTable<S> kTable("BosPullbackSettings", kMembers);

}  // namespace

// The reference stays valid for the whole program, since the table has static storage.
const FieldTable<BosPullbackSettings>& BosPullbackSettings::Table() { return kTable; }

bool BosPullbackSettings::operator==(const BosPullbackSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const BosPullbackSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
