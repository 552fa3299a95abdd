/*
 * Keeps the skipped version in a small text file. Read treats a missing or unreadable file as
 * nothing skipped, while Skip lets its errors reach the caller.
 */
#include "core/app/SkippedVersionStore.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/util/AtomicFile.h"
#include "core/util/Utf8.h"

namespace vc::core {

SkippedVersionStore::SkippedVersionStore(std::string data_folder)
    : path_((std::filesystem::path(std::move(data_folder)) / FileName).string()) {}

std::string SkippedVersionStore::Read() const {
  try {
    std::optional<std::string> text = ReadFileIfExists(path_);
    if (!text) return "";
    std::string_view content(*text);
    // The byte-order mark goes first; left in place, it would make the text differ from the plain
    // version.
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    return TrimWhiteSpace(content);
  } catch (const std::system_error&) {
    return "";
  }
}

void SkippedVersionStore::Skip(std::string_view version) const {
  CreateParentFolders(path_);
  WriteFileAtomically(path_, version);
}

}  // namespace vc::core
