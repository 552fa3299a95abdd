/*
 * Describes the stochastic RSI settings in one constexpr table, which backs equality and text
 * output and is handed out through Table().
 */
#include "core/indicators/StochRsiSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = StochRsiSettings;
// A KSmooth of 1 leaves %K unsmoothed, and a DPeriod of 1 makes %D a one-bar average that follows
// %K. The colour members carry a kind instead of a numeric range.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::RsiPeriod>(
        "RsiPeriod",
        {.Label = "Periodo RSI", .Group = "RSI-Estocástico", .Minimum = 2, .Maximum = 200}),
    Member<&S::StochPeriod>(
        "StochPeriod", {.Label = "Periodo estocástico",
                        .Group = "RSI-Estocástico",
                        .Minimum = 2,
                        .Maximum = 200,
                        .Tooltip = "Velas sobre las que se busca el máximo y mínimo del RSI."}),
    Member<&S::KSmooth>(
        "KSmooth",
        {.Label = "Suavizado %K", .Group = "RSI-Estocástico", .Minimum = 1, .Maximum = 50}),
    Member<&S::DPeriod>(
        "DPeriod",
        {.Label = "Periodo %D", .Group = "RSI-Estocástico", .Minimum = 1, .Maximum = 50}),
    Member<&S::KColor>(
        "KColor", {.Label = "Color %K", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::DColor>(
        "DColor", {.Label = "Color %D", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
};
constexpr FieldTable<S> kTable("StochRsiSettings", kMembers);

}  // namespace

const FieldTable<StochRsiSettings>& StochRsiSettings::Table() { return kTable; }

// Compares through the table, so a new field needs an entry in kMembers before a change to it
// counts as a difference.
bool StochRsiSettings::operator==(const StochRsiSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const StochRsiSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
