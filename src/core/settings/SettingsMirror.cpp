/*
 * Copies settings files one way between two folders, using last-write times to decide what is
 * newer. Pull and Push differ in the folder that supplies the names and in whether replaced files
 * are backed up; both hand over to Copy. Copy tests the time first, then the content, and only
 * then touches the target.
 */
#include "core/settings/SettingsMirror.h"

#include <QByteArray>
#include <chrono>
#include <filesystem>

#include "core/settings/SettingsFileReaders.h"
#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/Json.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

// A folder that already exists is no error here, so Copy can call this on every run.
void CreateFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw FileError(error.value(), "No se pudo crear la carpeta «" + folder + "»");
}

fs::file_time_type LastWriteTime(const std::string& path) {
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(path, error);
  if (error) throw FileError(error.value(), "No se pudo leer «" + path + "»");
  return time;
}

// An error while asking counts as "not a folder", so an unreachable drive is treated like a
// missing one.
bool IsFolder(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder, error);
}

// Only a parse failure turns into a refusal; any other exception passes through and ends the copy.
bool ContentAccepted(const std::string& name, const std::string& text) {
  try {
    return SettingsFileReaders::Accepts(name, ParseJson(text));
  } catch (const JsonError&) {
    return false;
  }
}

}  // namespace

std::optional<std::string> SettingsMirror::DriveFolder() {
  const QByteArray value = qgetenv(DriveFolderVariable.data());
  if (value.isEmpty()) return std::nullopt;
  return value.toStdString();
}

std::optional<std::string> SettingsMirror::SharedFolderIfDriveMounted(
    const std::optional<std::string>& drive_folder) {
  if (!drive_folder || drive_folder->empty()) return std::nullopt;
  fs::path folder(*drive_folder);
  // "/mnt/drive/settings/" names the same folder as "/mnt/drive/settings".
  if (!folder.has_filename()) folder = folder.parent_path();
  // For "/mnt/drive/settings" this is "/mnt/drive". With the trailing slash left on, the parent
  // would be the shared folder itself, and a folder not yet created would look like an unmounted
  // drive.
  const fs::path container = folder.parent_path();
  if (container.empty() || !IsFolder(container)) return std::nullopt;
  return *drive_folder;
}

SettingsTransferResult SettingsMirror::Pull(const std::string& shared_folder,
                                            const std::string& data_folder) {
  if (!IsFolder(shared_folder)) return {};
  return Copy(SettingsTransfer::MirroredFiles(shared_folder), shared_folder, data_folder, true);
}

SettingsTransferResult SettingsMirror::Push(const std::string& data_folder,
                                            const std::string& shared_folder) {
  return Copy(SettingsTransfer::MirroredFiles(data_folder), data_folder, shared_folder, false);
}

SettingsTransferResult SettingsMirror::Copy(const std::vector<std::string>& names,
                                            const std::string& from_folder,
                                            const std::string& to_folder, bool make_backups) {
  CreateFolder(to_folder);
  SettingsTransferResult result;
  for (const std::string& name : names) {
    const std::string source = (fs::path(from_folder) / name).string();
    const std::string target = (fs::path(to_folder) / name).string();
    // Taken before the content is read: if the file changes in between, its copy carries the older
    // time and a later pass can still see the source as newer.
    const fs::file_time_type source_time = LastWriteTime(source);
    // The difference is signed, so an older source gives a negative value and is skipped. A source
    // 1 s newer is skipped too; one 2 s newer is copied. The existence test comes first because
    // LastWriteTime throws for a missing target.
    if (FileExists(target) &&
        source_time - LastWriteTime(target) <= std::chrono::seconds(ToleranceSeconds)) {
      continue;
    }
    // The bytes checked are the bytes copied, so a file changing meanwhile is never half
    // checked.
    const std::optional<std::string> content = ReadFileIfExists(source);
    // Gone since the folder was listed: skipped without being counted as refused.
    if (!content) continue;
    if (!ContentAccepted(name, *content)) {
      result.Refused.push_back(name);
      continue;
    }
    if (make_backups) BackupOriginalOnce(target);
    WriteFileAtomically(target, *content, TempSiblingPath(target), source_time);
    ++result.Written;
  }
  return result;
}

}  // namespace vc::core
