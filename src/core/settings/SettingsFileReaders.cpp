#include "core/settings/SettingsFileReaders.h"

#include "core/market/FavoritesStore.h"
#include "core/settings/HotkeyStore.h"
#include "core/settings/PreferencesStore.h"
#include "core/settings/WorkspaceLayoutStore.h"

namespace vc::core {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A member that is absent, null or of the expected kind; any other kind makes the copy-group
// reader drop the whole file.
bool OptionalText(const Json& object, std::string_view name) {
  const Json* value = FindMember(object, name);
  return !value || value->is_null() || value->is_string();
}

bool OptionalInt32(const Json& object, std::string_view name) {
  const Json* value = FindMember(object, name);
  return !value || value->is_null() || TryInt32(*value).has_value();
}

bool CopyGroupsReadable(const Json& root) {
  const Json* groups = FindMember(root, "groups");
  if (!groups || !groups->is_array()) return false;
  for (const Json& group : *groups) {
    if (!group.is_object()) continue;
    if (!OptionalText(group, "name") || !OptionalText(group, "master")) return false;
    const Json* slaves = FindMember(group, "slaves");
    if (!slaves || !slaves->is_array()) continue;
    for (const Json& slave : *slaves) {
      if (!slave.is_object()) continue;
      if (!OptionalText(slave, "account") || !OptionalInt32(slave, "multiplier")) return false;
    }
  }
  return true;
}

}  // namespace

bool SettingsFileReaders::Accepts(std::string_view name, const Json& content) {
  if (name == PreferencesStore::FileName) return PreferencesStore::Accepts(content);
  if (name == HotkeyStore::FileName) return HotkeyStore::Accepts(content);
  if (name == WorkspaceLayoutStore::FileName) return WorkspaceLayoutStore::Accepts(content);
  if (name == FavoritesStore::FileName) return FavoritesStore::Accepts(content);
  if (name == "copy_groups.json") return CopyGroupsReadable(content);
  // Indicator lists, drawings and profile ranges are read from an object and come out empty
  // from anything else.
  if (name == "indicators.json" || StartsWith(name, "indicators-side") ||
      StartsWith(name, "drawings")) {
    return content.is_object();
  }
  return !content.is_null();
}

}  // namespace vc::core
