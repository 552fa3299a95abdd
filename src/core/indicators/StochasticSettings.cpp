/*
 * Describes the stochastic settings in one constexpr table, the single source for equality, text
 * output and whoever asks for Table().
 */
#include "core/indicators/StochasticSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = StochasticSettings;
// The lower bound of KSmooth is the value at which StochasticIndicator::Smooth skips the average;
// 2 is the first length that smooths.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::KPeriod>(
        "KPeriod", {.Label = "Periodo %K", .Group = "Estocástico", .Minimum = 2, .Maximum = 200}),
    Member<&S::KSmooth>("KSmooth", {.Label = "Suavizado %K",
                                    .Group = "Estocástico",
                                    .Minimum = 1,
                                    .Maximum = 50,
                                    .Tooltip = "1 es el estocástico rápido; 3 el lento."}),
    Member<&S::DPeriod>("DPeriod", {.Label = "Periodo %D",
                                    .Group = "Estocástico",
                                    .Minimum = 1,
                                    .Maximum = 50,
                                    .Tooltip = "Media de %K que hace de línea de señal."}),
    Member<&S::KColor>(
        "KColor", {.Label = "Color %K", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::DColor>(
        "DColor", {.Label = "Color %D", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
};
// Constant-initialised from kMembers, so it is ready before any dynamic initialisation runs, and
// the reference that Table() returns stays valid for the whole program.
constexpr FieldTable<S> kTable("StochasticSettings", kMembers);

}  // namespace

const FieldTable<StochasticSettings>& StochasticSettings::Table() { return kTable; }

// A field missing from kMembers would be ignored here, and two settings differing only in it would
// compare equal.
bool StochasticSettings::operator==(const StochasticSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const StochasticSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
