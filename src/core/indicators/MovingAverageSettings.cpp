/*
 * Describes each settings field once, in a constexpr table, and answers equality and text output
 * from that table. Comparison and text see just the fields listed here, so a field added to the
 * struct needs an entry too.
 */
#include "core/indicators/MovingAverageSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = MovingAverageSettings;
// Each entry ties a member pointer to its name, label, group and limits. The struct's int32_t
// fields hold out-of-range numbers as well; the ranges 1 to 1000 for Period and 1 to 6 for
// LineWidth are declared here.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Period>("Period",
                       {.Label = "Periodo", .Group = "Media", .Minimum = 1, .Maximum = 1000}),
    Member<&S::ColorByDirection>("ColorByDirection",
                                 {.Label = "Colorear segun suba o baje", .Group = "Visual"}),
    Member<&S::RisingColor>(
        "RisingColor",
        {.Label = "Color si sube", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::FallingColor>(
        "FallingColor",
        {.Label = "Color si baja", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::Color>("Color", {.Label = "Color fijo (si no se colorea por direccion)",
                                .Group = "Visual",
                                .Kind = SettingAttribute::kColorKind}),
    Member<&S::LineWidth>(
        "LineWidth",
        {.Label = "Grosor de la linea", .Group = "Visual", .Minimum = 1, .Maximum = 6}),
};
constexpr FieldTable<S> kTable("MovingAverageSettings", kMembers);

}  // namespace

const FieldTable<MovingAverageSettings>& MovingAverageSettings::Table() { return kTable; }

bool MovingAverageSettings::operator==(const MovingAverageSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const MovingAverageSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
