// The hedge's files, which a user can edit or copy between machines.
#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "core/strategies/HedgeRealBook.h"
#include "core/strategies/HedgeRealStateStore.h"
#include "core/strategies/HedgeSettingsStore.h"

namespace vc::core {
namespace {

VC_FUZZ_TARGET(HedgeSettings) { HedgeSettingsStore(fuzz::WriteInput("hedge.json", bytes)).Load(); }

// The state as the book restores it at start.
VC_FUZZ_TARGET(HedgeRealState) {
  HedgeRealBook::Restore(HedgeRealStateStore(fuzz::WriteInput("hedge-real.json", bytes)).Load())
      .State();
}

}  // namespace
}  // namespace vc::core
