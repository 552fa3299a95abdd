#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vc::core {

// What an export, an import or a mirror copy did: the files it took, and the files it left out
// because they could not be read or their content would not read as settings (each named once,
// in the order met).
struct SettingsTransferResult {
  int Written = 0;
  std::vector<std::string> Refused;

  // The refused names joined by ", " for messages.
  std::string RefusedText() const;

  bool operator==(const SettingsTransferResult&) const = default;
};

// A document that is not a settings export; what() is the Spanish text for the user.
class SettingsImportRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Moves the settings files of a folder as a whole: into one export document and back. The
// files are opaque JSON documents; their own stores read them at the next start.
struct SettingsTransfer {
  static constexpr std::array<std::string_view, 6> FixedFiles = {
      "preferences.json", "indicators.json",  "indicator_settings.json",
      "favorites.json",   "copy_groups.json", "hotkeys.json"};
  // Travel in exports but are never mirrored: each computer keeps its own window layout.
  static constexpr std::array<std::string_view, 2> ExportOnlyFiles = {"workspace.json",
                                                                      "workspace.net.json"};
  // A name matches when it starts with the part before '*' and ends with the part after it.
  static constexpr std::array<std::string_view, 2> Patterns = {"drawings*.json",
                                                               "indicators-side*.json"};
  static constexpr std::string_view BackupSuffix = ".bak-original";
  static constexpr std::string_view Format = "velmorincharts-settings";
  static constexpr int Version = 2;

  static constexpr std::string_view NotJsonText = "El fichero no es un JSON legible";
  static constexpr std::string_view NotExportText =
      "El fichero no es una exportación de ajustes de VelmorinCharts";

  // The settings files present in the folder: the fixed ones, then the folder's own files
  // matching each pattern (ordinal order), then the export-only ones.
  static std::vector<std::string> SettingsFiles(const std::string& folder);
  // SettingsFiles without the export-only files.
  static std::vector<std::string> MirroredFiles(const std::string& folder);
  // Whether an import may write a file of that name: a bare file name without control characters
  // that is a fixed or export-only file, or a ".json" file starting with "drawings" or
  // "indicators-side".
  static bool IsAllowedName(std::string_view name);

  // Writes the export document of the folder's settings files to the target; files that
  // cannot be read or are not JSON are left out and named in the result (a file holding null
  // has nothing to export and is left out silently). Failures to write the target reach the
  // caller and leave an earlier target as it was.
  static SettingsTransferResult Export(const std::string& folder, const std::string& target);

  // Writes the files of an export document into the folder, each through a temporary sibling
  // and after keeping the first original as ".bak-original". A member is written only when its
  // own reader accepts it; the others are named in the result. Throws SettingsImportRefused
  // for a document that is not JSON (the parse error nested) or not an export, and lets file
  // errors through; files written before an error stay written.
  static SettingsTransferResult Import(const std::string& bundle, const std::string& folder);
};

}  // namespace vc::core
