// The settings files a user can edit, copy or import.
#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "core/options/OptionChainWindowState.h"
#include "core/settings/ConnectionStore.h"
#include "core/settings/HotkeyStore.h"
#include "core/settings/KeySequence.h"
#include "core/settings/LegalAcceptance.h"
#include "core/settings/PreferencesStore.h"
#include "core/settings/SettingsTransfer.h"
#include "core/settings/WorkspaceLayoutStore.h"

namespace vc::core {
namespace {

VC_FUZZ_TARGET(Preferences) {
  PreferencesStore(fuzz::WriteInput(PreferencesStore::FileName, bytes)).Load();
}

VC_FUZZ_TARGET(WorkspaceLayout) {
  WorkspaceLayoutStore(fuzz::WriteInput(WorkspaceLayoutStore::FileName, bytes)).Load();
}

// The option chain window's place, read back as written.
VC_FUZZ_TARGET(OptionChainWindowFile) {
  if (const std::optional<OptionChainWindowState> state = OptionChainStateJson::Read(bytes)) {
    OptionChainStateJson::Read(OptionChainStateJson::Write(*state));
  }
}

VC_FUZZ_TARGET(Hotkeys) {
  HotkeyStore store(fuzz::WriteInput(HotkeyStore::FileName, bytes));
  store.Load();
  KeySequence::Normalize(bytes);
}

VC_FUZZ_TARGET(LegalAcceptance) {
  LegalAcceptance(fuzz::WriteInput(LegalAcceptance::FileName, bytes)).Read();
}

VC_FUZZ_TARGET(Connections) {
  ConnectionStore store(fuzz::WriteInput(ConnectionStore::FileName, bytes));
  store.InitialConnection();
}

// The import document and, through it, each file it may carry: whatever the import accepts is
// read back by its own store, as the next start would.
VC_FUZZ_TARGET(SettingsImport) {
  const std::string bundle = fuzz::WriteInput("export.json", bytes);
  const std::string folder = fuzz::InputFolder();
  SettingsTransfer::Import(bundle, folder);
  PreferencesStore(folder + "/" + std::string(PreferencesStore::FileName)).Load();
  WorkspaceLayoutStore(folder + "/" + std::string(WorkspaceLayoutStore::FileName)).Load();
  HotkeyStore(folder + "/" + std::string(HotkeyStore::FileName)).Load();
}

}  // namespace
}  // namespace vc::core
