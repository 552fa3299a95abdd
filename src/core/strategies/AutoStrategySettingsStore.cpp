#include "core/strategies/AutoStrategySettingsStore.h"

#include <optional>

#include "core/settings/IndentedJson.h"
#include "core/util/AtomicFile.h"
#include "core/util/SetAsideUnreadable.h"

namespace vc::core {
namespace {

using List = std::vector<AutoStrategySettings>;

// The list of the file's text; none when the text is not a list of settings (null is an empty
// list).
std::optional<List> Parse(const std::string& text) {
  try {
    return IndentedJson::Read<List>(text).value_or(List{});
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<AutoStrategySettings> AutoStrategySettingsStore::Load() const {
  try {
    const std::optional<std::string> text = ReadFileIfExists(path_);
    if (!text) return {};
    std::optional<List> list = Parse(*text);
    if (!list) return {};
    for (AutoStrategySettings& settings : *list) settings = settings.Normalized();
    return *list;
  } catch (const std::exception&) {
    return {};
  }
}

void AutoStrategySettingsStore::Save(const std::vector<AutoStrategySettings>& strategies) const {
  CreateParentFolders(path_);
  std::optional<std::string> existing;
  try {
    existing = ReadFileIfExists(path_);
  } catch (const FileError&) {
    existing.reset();  // nothing to keep that could be read
  }
  if (existing && !Parse(*existing)) SetAsideUnreadable(path_);
  List normalized;
  normalized.reserve(strategies.size());
  for (const AutoStrategySettings& settings : strategies) {
    normalized.push_back(settings.Normalized());
  }
  WriteFileAtomically(path_, IndentedJson::Write(normalized), TempSiblingReplacingExtension(path_));
}

}  // namespace vc::core
