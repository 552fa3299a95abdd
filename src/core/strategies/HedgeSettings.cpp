#include "core/strategies/HedgeSettings.h"

#include "core/util/RecordText.h"

namespace vc::core {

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
