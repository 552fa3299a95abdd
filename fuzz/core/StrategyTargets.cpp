// The strategies' and the hedge's files, which a user can edit or copy between machines: a
// chart's strategy list, an imported preset (with the trading-hours texts they carry), the hedge
// settings, the real hedge's state and the copy groups.
#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "core/strategies/AutoStrategySettingsStore.h"
#include "core/strategies/CopyGroupStore.h"
#include "core/strategies/HedgeRealBook.h"
#include "core/strategies/HedgeRealStateStore.h"
#include "core/strategies/HedgeSettingsStore.h"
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

VC_FUZZ_TARGET(HedgeSettings) { HedgeSettingsStore(fuzz::WriteInput("hedge.json", bytes)).Load(); }

// The state as the book restores it at start.
VC_FUZZ_TARGET(HedgeRealState) {
  HedgeRealBook::Restore(HedgeRealStateStore(fuzz::WriteInput("hedge-real.json", bytes)).Load())
      .State();
}

// Read, written back as the groups tab does, and read again.
VC_FUZZ_TARGET(CopyGroups) {
  const CopyGroupStore store(fuzz::WriteInput("copy_groups.json", bytes));
  store.Save(store.Load());
  store.Load();
}

}  // namespace
}  // namespace vc::core
