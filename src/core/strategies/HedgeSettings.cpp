/*
 * Brings hedge settings within their limits and renders them as text. Numbers are clamped, and a
 * timeframe code that is absent or unknown falls back to the default, so code that receives
 * normalised settings can dereference the codes without a check.
 */
#include "core/strategies/HedgeSettings.h"

#include <algorithm>

#include "core/marketdata/Timeframe.h"
#include "core/util/RecordText.h"

namespace vc::core {

HedgeSettings HedgeSettings::Normalized() const {
  const HedgeSettings defaults;
  HedgeSettings normalized = *this;
  // An out-of-range number moves to the nearest bound, not to the default: 0 contracts becomes 1
  // and 50 becomes 20.
  normalized.Contracts = std::clamp(Contracts, 1, 20);
  normalized.EntryTimeframe = KnownOr(EntryTimeframe, *defaults.EntryTimeframe);
  normalized.ExitTimeframe = KnownOr(ExitTimeframe, *defaults.ExitTimeframe);
  normalized.ContextTimeframe = KnownOr(ContextTimeframe, *defaults.ContextTimeframe);
  normalized.SwingLength = std::clamp(SwingLength, 5, 500);
  normalized.SlippageTicks = std::clamp(SlippageTicks, 0, MaxSlippageTicks);
  return normalized;
}

std::string HedgeSettings::KnownOr(const std::optional<std::string>& code,
                                   std::string_view fallback) {
  // The presence test has to come first, since the lookup dereferences the code.
  if (code && Timeframes::ByCode(*code)) return *code;
  return std::string(fallback);
}

std::string ToString(const HedgeSettings& settings) {
  return RecordText("HedgeSettings")
      .Field("Contracts", settings.Contracts)
      .Field("EntryTimeframe", settings.EntryTimeframe)
      .Field("ExitTimeframe", settings.ExitTimeframe)
      .Field("ContextFilter", settings.ContextFilter)
      .Field("ContextTimeframe", settings.ContextTimeframe)
      .Field("SwingLength", settings.SwingLength)
      .Field("SlippageTicks", settings.SlippageTicks)
      .Str();
}

}  // namespace vc::core
