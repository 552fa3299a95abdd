/*
 * Ties the EaseSettings record to one constexpr field table, through which its fields are compared
 * and turned into text. A setting gets its JSON name, Spanish label, group and limits in a single
 * row, so the functions below hold no field list of their own.
 */
#include "core/indicators/EaseSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = EaseSettings;
// The lowest MedianBars, 20, stays above the 10 samples that EaseIndicator::MinBaselineSamples
// asks for, so even the shortest window can yield a baseline.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::MedianBars>(
        "MedianBars",
        {.Label = "Velas para la mediana", .Group = "Cálculo", .Minimum = 20, .Maximum = 500}),
    Member<&S::ConfirmPercent>("ConfirmPercent",
                               {.Label = "Facilidad confirmada desde (% de la mediana)",
                                .Group = "Confirmación",
                                .Minimum = 100,
                                .Maximum = 1000}),
    Member<&S::OpposingMaxPercent>("OpposingMaxPercent",
                                   {.Label = "Facilidad contraria máxima (% de la mediana)",
                                    .Group = "Confirmación",
                                    .Minimum = 0,
                                    .Maximum = 1000}),
    Member<&S::FullScalePercent>("FullScalePercent",
                                 {.Label = "Altura completa de la barra (% de la mediana)",
                                  .Group = "Visual",
                                  .Minimum = 100,
                                  .Maximum = 2000}),
};
constexpr FieldTable<S> kTable("EaseSettings", kMembers);

}  // namespace

const FieldTable<EaseSettings>& EaseSettings::Table() { return kTable; }

// Compares through the table, so a field without a row in kMembers would not count as a
// difference.
bool EaseSettings::operator==(const EaseSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const EaseSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
