// The files of the automatic strategies: a chart's strategy list and an imported preset, with
// the trading-hours texts they carry.
#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "core/strategies/AutoStrategySettingsStore.h"
#include "core/strategies/StrategyPreset.h"

namespace vc::core {
namespace {

VC_FUZZ_TARGET(StrategyList) {
  const AutoStrategySettingsStore store(fuzz::WriteInput("strategies_main.json", bytes));
  store.Save(store.Load());
}

VC_FUZZ_TARGET(StrategyPresetFile) {
  if (const std::optional<StrategyPreset> preset = StrategyPreset::FromJson(bytes)) {
    StrategyPreset::FromJson(preset->ToJson());
  }
}

}  // namespace
}  // namespace vc::core
