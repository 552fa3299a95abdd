/*
 * Picks, by bare file name, the test that decides whether a parsed document would be read as
 * settings. Names with a store of their own are judged by that store, so each rule lives beside
 * its reader.
 */
#include "core/settings/SettingsFileReaders.h"

#include "core/market/FavoritesStore.h"
#include "core/settings/HotkeyStore.h"
#include "core/settings/PreferencesStore.h"
#include "core/settings/WorkspaceLayoutStore.h"
#include "core/strategies/CopyGroupStore.h"

namespace vc::core {
namespace {

// substr clamps its length, so a text shorter than the prefix compares unequal instead of failing.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool SettingsFileReaders::Accepts(std::string_view name, const Json& content) {
  if (name == PreferencesStore::FileName) return PreferencesStore::Accepts(content);
  if (name == HotkeyStore::FileName) return HotkeyStore::Accepts(content);
  if (name == WorkspaceLayoutStore::FileName) return WorkspaceLayoutStore::Accepts(content);
  if (name == FavoritesStore::FileName) return FavoritesStore::Accepts(content);
  if (name == CopyGroupStore::FileName) return CopyGroupStore::Accepts(content);
  // Indicator lists, drawings and profile ranges are read from an object and come out empty
  // from anything else.
  if (name == "indicators.json" || StartsWith(name, "indicators-side") ||
      StartsWith(name, "drawings")) {
    return content.is_object();
  }
  // "indicator_settings.json" ends here: it matches neither "indicators.json" nor
  // "indicators-side".
  return !content.is_null();
}

}  // namespace vc::core
