/*
 * Reads and writes the hedge state as compact JSON in one file. Load turns failures into the empty
 * state, while Save lets them through.
 */
#include "core/strategies/HedgeRealStateStore.h"

#include <exception>
#include <optional>

#include "core/settings/CompactJson.h"
#include "core/util/AtomicFile.h"

namespace vc::core {

HedgeRealState HedgeRealStateStore::Load() const {
  try {
    const std::optional<std::string> text = ReadFileIfExists(path_);
    if (!text) return HedgeRealState{};
    return CompactJson::Read<HedgeRealState>(*text).value_or(HedgeRealState{});
  } catch (const std::exception&) {
    return HedgeRealState{};  // an unusable file reads as the empty state, silently
  }
}

void HedgeRealStateStore::Save(const HedgeRealState& state) const {
  // The folder has to exist first, because the temporary file is written beside the target.
  CreateParentFolders(path_);
  WriteFileAtomically(path_, CompactJson::Write(state), TempSiblingReplacingExtension(path_));
}

}  // namespace vc::core
