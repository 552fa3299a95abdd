/*
 * Gathers a folder's settings files into one JSON document and writes such a document back as
 * separate files. SettingsFiles chooses what leaves the folder, for Export and, less the
 * export-only names, for the mirror; IsAllowedName guards what Import may write. Export parses
 * each file and writes the bundle once at the end, while Import checks the bundle's shape before
 * it writes anything and then handles one member at a time.
 */
#include "core/settings/SettingsTransfer.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "core/settings/SettingsFileReaders.h"
#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/Json.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

std::string PathIn(const std::string& folder, std::string_view name) {
  return (fs::path(folder) / fs::path(std::string(name))).string();
}

bool Contains(const auto& names, std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The pattern must hold a '*'. "drawings*.json" splits into 8 and 5 characters, so
// "drawings.json", with 13, is the shortest match. The length test keeps the two parts from
// sharing characters, as "aba" would against "ab*ba".
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  const size_t star = pattern.find('*');
  const std::string_view prefix = pattern.substr(0, star);
  const std::string_view suffix = pattern.substr(star + 1);
  return name.size() >= prefix.size() + suffix.size() && StartsWith(name, prefix) &&
         EndsWith(name, suffix);
}

// The names of the folder's own regular files; a missing folder has none.
std::vector<std::string> FileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // An error while listing ends the loop, and the names found so far are kept.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    if (it->is_regular_file(kind_error)) names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting makes the order of the results repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string SettingsTransferResult::RefusedText() const {
  std::string text;
  for (const std::string& name : Refused) text += text.empty() ? name : ", " + name;
  return text;
}

std::vector<std::string> SettingsTransfer::SettingsFiles(const std::string& folder) {
  const std::vector<std::string> present = FileNamesIn(folder);
  std::vector<std::string> files;
  // Drops names that are absent from the folder or already listed, so the lists and patterns may
  // overlap without giving a file twice.
  const auto add = [&](std::string_view name) {
    if (Contains(present, name) && !Contains(files, name)) files.emplace_back(name);
  };
  for (std::string_view name : FixedFiles) add(name);
  for (std::string_view pattern : Patterns) {
    for (const std::string& name : present) {
      if (MatchesPattern(name, pattern)) add(name);
    }
  }
  for (std::string_view name : ExportOnlyFiles) add(name);
  return files;
}

std::vector<std::string> SettingsTransfer::MirroredFiles(const std::string& folder) {
  std::vector<std::string> files = SettingsFiles(folder);
  std::erase_if(files, [](const std::string& name) { return Contains(ExportOnlyFiles, name); });
  return files;
}

bool SettingsTransfer::IsAllowedName(std::string_view name) {
  // Only a bare name of this folder: no separator of any platform, no drive, no "..", and no
  // control character: a NUL would end the name the system opens before the ".json" checked here.
  const auto is_control = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
  if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos || name == "." ||
      name == ".." || std::any_of(name.begin(), name.end(), is_control)) {
    return false;
  }
  if (Contains(FixedFiles, name) || Contains(ExportOnlyFiles, name)) return true;
  // These prefixes and the suffix mirror Patterns; a new pattern needs a matching test here, or
  // its files would be exported and then skipped on import.
  return EndsWith(name, ".json") &&
         (StartsWith(name, "drawings") || StartsWith(name, "indicators-side"));
}

SettingsTransferResult SettingsTransfer::Export(const std::string& folder,
                                                const std::string& target) {
  SettingsTransferResult result;
  Json files = Json::object();
  for (const std::string& name : SettingsFiles(folder)) {
    // The try covers a single file, so one that cannot be read or parsed does not stop the rest.
    try {
      const std::optional<std::string> text = ReadFileIfExists(PathIn(folder, name));
      // The file vanished after the listing; it is neither counted nor refused.
      if (!text) continue;
      Json content = ParseJson(*text);
      if (!content.is_null()) files[name] = std::move(content);
    } catch (const FileError&) {
      result.Refused.push_back(name);
    } catch (const JsonError&) {
      result.Refused.push_back(name);
    }
  }
  // Counts the members really added, so files holding null or refused are not included.
  result.Written = static_cast<int>(files.size());
  Json bundle = Json::object();
  bundle["format"] = Format;
  bundle["version"] = Version;
  bundle["files"] = std::move(files);
  WriteFileAtomically(target, WriteJson(bundle, {.Indented = true}));
  return result;
}

SettingsTransferResult SettingsTransfer::Import(const std::string& bundle,
                                                const std::string& folder) {
  const std::optional<std::string> text = ReadFileIfExists(bundle);
  if (!text) throw FileError(ENOENT, "No se pudo leer «" + bundle + "»");
  Json root;
  try {
    root = ParseJson(*text);
  } catch (const JsonError&) {
    // The new exception can still be caught as SettingsImportRefused, and it carries the parse
    // error inside it.
    std::throw_with_nested(SettingsImportRefused(std::string(NotJsonText)));
  }
  const Json* format = FindMember(root, "format");
  const Json* files = FindMember(root, "files");
  // The order matters: the pointers are tested before use, and the text is taken only from a
  // string.
  if (!format || !format->is_string() || format->get<std::string>() != Format || !files ||
      !files->is_object()) {
    throw SettingsImportRefused(std::string(NotExportText));
  }

  SettingsTransferResult result;
  for (auto it = files->begin(); it != files->end(); ++it) {
    const std::string& name = it.key();
    // Null members and names outside the allowed set are passed over silently; they do not appear
    // in Refused.
    if (it.value().is_null() || !IsAllowedName(name)) continue;
    if (!SettingsFileReaders::Accepts(name, it.value())) {
      // A bundle may reach this point with a name already noted; the check keeps each name single.
      if (!Contains(result.Refused, name)) result.Refused.push_back(name);
      continue;
    }
    const std::string target = PathIn(folder, name);
    CreateParentFolders(target);
    // Must come before the write, while the target still holds the user's earlier content.
    BackupOriginalOnce(target);
    WriteFileAtomically(target, WriteJson(it.value(), {.Indented = true}));
    ++result.Written;
  }
  return result;
}

}  // namespace vc::core
