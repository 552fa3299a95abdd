/*
 * Describes the inverse gap settings in one constant table, from which equality, text output and
 * the public Table accessor all work. A setting left out of the member list would be missing from
 * all three.
 */
#include "core/structure/InverseFvgSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = InverseFvgSettings;
// A minimum gap of 1 tick sets the detector's threshold at 1 - 0.5 = half a tick, so rounding
// noise in the prices can't reject a gap of exactly one tick. The lower bound of 0 for MaxGapAtr
// is the value that switches the size test off.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::MinGapTicks>("MinGapTicks", {.Label = "Hueco mínimo del FVG (ticks)",
                                            .Group = "Detección",
                                            .Minimum = 1,
                                            .Maximum = 200}),
    Member<&S::MaxAgeCandles>("MaxAgeCandles", {.Label = "Vigencia máxima del FVG (velas)",
                                                .Group = "Detección",
                                                .Minimum = 5,
                                                .Maximum = 2000}),
    Member<&S::MaxCrossingCandles>("MaxCrossingCandles",
                                   {.Label = "Velas máximas para atravesar el FVG",
                                    .Group = "Detección",
                                    .Minimum = 1,
                                    .Maximum = 5}),
    Member<&S::MaxGapAtr>("MaxGapAtr", {.Label = "Altura máxima del FVG (x ATR, 0 = sin límite)",
                                        .Group = "Detección",
                                        .Minimum = 0,
                                        .Maximum = 10,
                                        .Step = 0.1}),
    Member<&S::ShowEnded>("ShowEnded",
                          {.Label = "Mostrar los iFVG ya atravesados", .Group = "Visual"}),
    Member<&S::ShowOriginFvg>(
        "ShowOriginFvg", {.Label = "Mostrar el FVG del que nace cada iFVG", .Group = "Visual"}),
};
// Built at compile time, so it is ready before any other static object's constructor could ask for
// it.
constexpr FieldTable<S> kTable("InverseFvgSettings", kMembers);

}  // namespace

// The reference stays valid for the whole run, as the table has static storage.
const FieldTable<InverseFvgSettings>& InverseFvgSettings::Table() { return kTable; }

bool InverseFvgSettings::operator==(const InverseFvgSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const InverseFvgSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
