/*
 * Describes the swing order-block settings once, in a constant table that serves the JSON form,
 * the comparison and the text form. Member pointers tie each entry to its field, and the functions
 * at the end hand their work to the table. A field left out of the table would therefore be
 * ignored when two settings are compared or printed.
 */
#include "core/structure/SwingObSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = SwingObSettings;
// The quoted name is the JSON member and is separate from the label shown to the user, so a label
// can be reworded without affecting stored settings. The limits describe the input range;
// SwingObIndicator still copes with values outside it. Both wick limits are shares of a candle's
// range, so 1 effectively turns the test off. InternalSwingLeftRight may be 1, but the indicator
// finds no swing below 2, so no block then counts as having broken structure.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::MinObSizeTicks>("MinObSizeTicks", {.Label = "Tamaño mínimo del OB (ticks)",
                                                  .Group = "Detección",
                                                  .Minimum = 1,
                                                  .Maximum = 200}),
    Member<&S::MaxOppositeWickFirstSwing>("MaxOppositeWickFirstSwing",
                                          {.Label = "Mecha contraria máx. (primer swing)",
                                           .Group = "Detección",
                                           .Minimum = 0,
                                           .Maximum = 1,
                                           .Step = 0.05}),
    Member<&S::MaxOppositeWickLastSwing>("MaxOppositeWickLastSwing",
                                         {.Label = "Mecha contraria máx. (último swing)",
                                          .Group = "Detección",
                                          .Minimum = 0,
                                          .Maximum = 1,
                                          .Step = 0.05}),
    Member<&S::DetectHidden>("DetectHidden",
                             {.Label = "Detectar OB ocultos (HOB)", .Group = "Detección"}),
    Member<&S::OnlyPowerObs>("OnlyPowerObs",
                             {.Label = "Solo OB con potencia suficiente", .Group = "Potencia"}),
    Member<&S::PowerThreshold>("PowerThreshold", {.Label = "Potencia mínima",
                                                  .Group = "Potencia",
                                                  .Minimum = 0,
                                                  .Maximum = 50,
                                                  .Step = 0.5}),
    Member<&S::InternalSwingLeftRight>("InternalSwingLeftRight",
                                       {.Label = "Barras a cada lado del swing interno",
                                        .Group = "Detección",
                                        .Minimum = 1,
                                        .Maximum = 20}),
    Member<&S::MaxBarsAfterOb>(
        "MaxBarsAfterOb",
        {.Label = "Barras máximas tras el OB", .Group = "Detección", .Minimum = 1, .Maximum = 200}),
    Member<&S::RequireFreshExtreme>("RequireFreshExtreme",
                                    {.Label = "Exigir un extremo reciente", .Group = "Detección"}),
    Member<&S::FreshExtremeLookback>("FreshExtremeLookback",
                                     {.Label = "Barras para el extremo reciente",
                                      .Group = "Detección",
                                      .Minimum = 1,
                                      .Maximum = 1000}),
    Member<&S::HighlightWithBos>("HighlightWithBos",
                                 {.Label = "Resaltar SuperOB (con BOS)", .Group = "Visual"}),
    Member<&S::ShowPowerLabels>("ShowPowerLabels",
                                {.Label = "Mostrar la potencia", .Group = "Visual"}),
    Member<&S::OpacityScale>("OpacityScale", {.Label = "Opacidad (1,0 = como ATAS)",
                                              .Group = "Visual",
                                              .Minimum = 0.05,
                                              .Maximum = 1,
                                              .Step = 0.05}),
};
// Built from kMembers, so it has to follow it. Being constexpr, it is ready before any dynamic
// initialisation, and other static objects may use it while they are being constructed.
constexpr FieldTable<S> kTable("SwingObSettings", kMembers);

}  // namespace

// Hands out a reference to the one shared table, which lives as long as the program.
const FieldTable<SwingObSettings>& SwingObSettings::Table() { return kTable; }

bool SwingObSettings::operator==(const SwingObSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const SwingObSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
