#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Whole-file reads and replacements for the stores. A replacement writes the new content to a
// temporary sibling, flushes it to the disk and renames it over the target, so a reader sees
// either the whole old file or the whole new one, and a failed write (full disk, read-only
// folder, short write) is reported and leaves the target untouched. Writers of one file in
// several processes take turns on its temporary sibling, so neither tears the other's file. Tests
// make both fail on purpose through InjectedFileFault (FileFaults.h).
namespace vc::core {

// A failed file operation; code() holds the system error, what() names the path in Spanish.
class FileError : public std::system_error {
 public:
  FileError(int error_number, const std::string& what)
      : std::system_error(error_number, std::generic_category(), what) {}
};

// True for the errors a store lets through instead of falling back (no rights on the file).
bool IsAccessDenied(const std::system_error& error);

// The whole content of a file; none when it does not exist. Throws FileError.
std::optional<std::string> ReadFileIfExists(const std::string& path);

bool FileExists(const std::string& path);

// Creates the folder that holds `path`, with its parents. Throws FileError.
void CreateParentFolders(const std::string& path);

// "prefs.json" -> "prefs.json.tmp": the temporary sibling of most stores.
std::string TempSiblingPath(const std::string& path);
// "hedge.json" -> "hedge.tmp": the extension (if any) replaced instead of extended.
std::string TempSiblingReplacingExtension(const std::string& path);

// Writes `bytes` to `temp_path`, flushes them to the disk and renames the file over `path`.
// Throws FileError. A failure before the rename removes the temporary file and leaves `path`
// as it was; a failed rename leaves the temporary file beside the target.
void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& temp_path);
// The same, the new file taking the given last-write time before it replaces the target, so a
// copy keeps the time of its source.
void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& temp_path,
                         std::filesystem::file_time_type last_write_time);
// The same with the ".tmp" sibling of TempSiblingPath.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace vc::core
