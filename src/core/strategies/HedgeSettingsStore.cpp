/*
 * Reads and writes the hedge settings as JSON, normalising in both directions, so neither an
 * edited file nor a caller's raw values get past the limits.
 */
#include "core/strategies/HedgeSettingsStore.h"

#include <exception>
#include <optional>

#include "core/settings/IndentedJson.h"
#include "core/util/AtomicFile.h"

namespace vc::core {

HedgeSettings HedgeSettingsStore::Load() const {
  try {
    const std::optional<std::string> text = ReadFileIfExists(path_);
    if (!text) return HedgeSettings{};
    // An empty result is not an error: the defaults stand in for it below.
    const std::optional<HedgeSettings> stored = IndentedJson::Read<HedgeSettings>(*text);
    return stored.value_or(HedgeSettings{}).Normalized();
  } catch (const std::exception&) {
    return HedgeSettings{};  // an unusable file gives the defaults, silently
  }
}

void HedgeSettingsStore::Save(const HedgeSettings& settings) const {
  // The folder must exist before the temporary sibling can be written into it.
  CreateParentFolders(path_);
  WriteFileAtomically(path_, IndentedJson::Write(settings.Normalized()),
                      TempSiblingReplacingExtension(path_));
}

}  // namespace vc::core
