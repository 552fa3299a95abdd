// What public services and brokers send about instruments, and the files about them.
#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "core/app/ReleaseNotes.h"
#include "core/app/SkippedVersionStore.h"
#include "core/app/UpdateManifest.h"
#include "core/market/FavoritesStore.h"
#include "core/market/MacroCalendar.h"
#include "core/options/GammaComparisonLog.h"
#include "core/options/OptionChains.h"
#include "core/options/OptionContractText.h"
#include "core/options/RuvuroLevels.h"

namespace vc::core {
namespace {

VC_FUZZ_TARGET(UpdateManifest) {
  const UpdateManifest manifest = UpdateManifest::Parse(bytes);
  UpdateManifest::IsNewer(manifest.Version, "1.2.0-rc.1");
  manifest.ToJson();
  ReleaseNotes::PlainText(manifest.Notes);
}

VC_FUZZ_TARGET(VersionText) {
  const size_t half = bytes.size() / 2;
  UpdateManifest::Compare(bytes.substr(0, half), bytes.substr(half));
}

// The version the user chose to skip, as the update check reads it.
VC_FUZZ_TARGET(SkippedVersion) {
  fuzz::WriteInput(SkippedVersionStore::FileName, bytes);
  SkippedVersionStore(fuzz::InputFolder()).Read();
}

VC_FUZZ_TARGET(MacroCalendar) {
  for (const MacroEvent& event : MacroCalendar::Parse(bytes)) {
    MacroCalendar::Explain(event);
    MacroCalendar::ResultColor(event);
    MacroCalendar::ForecastText(event);
  }
}

VC_FUZZ_TARGET(OptionChain) { OptionChains::Parse(bytes, 1.7e9); }

VC_FUZZ_TARGET(OptionContractText) {
  OptionRight right{};
  OptionContractText::TryParseRight(bytes, right);
  CalendarDate date{};
  OptionContractText::TryParseExpiry(bytes, date);
  OptionContractText::ParseMultiplier(bytes);
  OptionChains::ParseOptionSymbol(bytes);
  OptionChains::EasternTimestamp(bytes);
}

// One answer read as a primary answer and, over it, as a secondary one.
VC_FUZZ_TARGET(RuvuroLevels) {
  const std::vector<RuvuroExpiry> primary = RuvuroLevels::Parse(bytes);
  for (const RuvuroExpiry& expiry : RuvuroLevels::MergeSecondary(primary, bytes)) {
    RuvuroLevels::ExtraLines(expiry, GammaLevelsSettings());
  }
}

VC_FUZZ_TARGET(GammaComparisonLog) {
  const GammaComparisonLog log(fuzz::WriteInput(GammaComparisonLog::FileName, bytes));
  GammaComparisonLog::Summarize(log.ReadAll());
  log.LoadKeys();
}

VC_FUZZ_TARGET(Favorites) {
  FavoritesStore(fuzz::WriteInput(FavoritesStore::FileName, bytes)).Load();
}

}  // namespace
}  // namespace vc::core
