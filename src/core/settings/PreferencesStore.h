#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "core/settings/Preferences.h"
#include "core/util/Json.h"

namespace vc::core {

// Reads and writes the preferences file. Holds only its path; every Load returns a fresh record.
class PreferencesStore {
 public:
  static constexpr std::string_view FileName = "preferences.json";

  explicit PreferencesStore(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // The stored preferences, normalised. A missing or damaged file gives the defaults and a key
  // of the wrong kind its default; only a file the user may not read fails. A damaged file is
  // logged and a copy of it kept (SetAsideUnreadable), since the next save replaces it; the file
  // itself is never written.
  Preferences Load() const;

  // Writes the normalised record over the file: the first save over an existing file keeps a
  // ".bak-original" copy of it, keys the store does not know stay in place, and the new text
  // replaces the old one in a single rename. Failures reach the caller.
  void Save(const Preferences& preferences) const;

  // Whether Load takes the preferences from this document rather than giving the defaults.
  static bool Accepts(const Json& root) { return root.is_object(); }

 private:
  static int32_t Int(const Json& object, std::string_view key, int32_t fallback);
  static double Number(const Json& object, std::string_view key, double fallback);
  static bool Bool(const Json& object, std::string_view key, bool fallback);
  static std::string Text(const Json& object, std::string_view key);
  static SoundSettings ReadSounds(const Json& object);
  Json ReadExisting() const;
  Preferences Unreadable(std::exception_ptr error) const;

  std::string path_;
};

}  // namespace vc::core
