#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/SettingsTransfer.h"

namespace vc::core {

// Keeps the data folder in step with a shared folder (on a drive synchronised between
// computers): newer files are pulled at start-up and pushed while the program runs. Only the
// mirrored settings files travel, never the window layout. A copy carries its source's
// last-write time, so a file copied one way is not copied back unless it changed again.
struct SettingsMirror {
  // Times closer than this count as equal: file systems and sync tools round them.
  static constexpr int ToleranceSeconds = 1;
  // The environment variable that names the shared folder; unset or empty: the mirror is off.
  static constexpr std::string_view DriveFolderVariable = "KVX_SETTINGS_FOLDER";

  // The configured shared folder; none when the mirror is off.
  static std::optional<std::string> DriveFolder();

  // The shared folder when one is configured and the folder that contains it exists (the
  // drive is mounted; the shared folder itself may still be missing, a push creates it).
  static std::optional<std::string> SharedFolderIfDriveMounted(
      const std::optional<std::string>& drive_folder = DriveFolder());

  // Copies newer shared files into the data folder, keeping each replaced file's first
  // original; nothing when the shared folder does not exist.
  static SettingsTransferResult Pull(const std::string& shared_folder,
                                     const std::string& data_folder);
  // Copies newer data files into the shared folder.
  static SettingsTransferResult Push(const std::string& data_folder,
                                     const std::string& shared_folder);

  // Copies each named file whose source is newer than its target by more than the tolerance
  // (or has no target), through the target's ".tmp" sibling. A file whose content its reader
  // would refuse is left out and named, so a damaged copy never replaces a working file.
  // The first file error ends the copy; files copied before it stay copied.
  static SettingsTransferResult Copy(const std::vector<std::string>& names,
                                     const std::string& from_folder, const std::string& to_folder,
                                     bool make_backups);
};

}  // namespace vc::core
