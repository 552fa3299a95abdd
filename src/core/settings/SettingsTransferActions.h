#pragma once

#include <QDate>
#include <string>
#include <string_view>

#include "core/util/DataFolder.h"

namespace vc::core {

// What the menu's settings export and import (app::SettingsTransferCommands) do once the user has
// picked a file: each runs the transfer, logs it and returns the text the chart window shows as a
// notice, naming the files it left out. The pickers take the titles, name and file type below.
struct SettingsTransferActions {
  static constexpr std::string_view ExportTitle = "Exportar ajustes";
  static constexpr std::string_view ImportTitle = "Importar ajustes";
  static constexpr std::string_view FileTypeName = "Ajustes de VelmorinCharts";
  static constexpr std::string_view FilePattern = "*.json";
  static constexpr std::string_view DefaultExtension = "json";

  // "velmorincharts-ajustes-20250314.json" for the local date given.
  static std::string SuggestedExportName(const QDate& today);

  // Exports the data folder to the chosen path; a failure comes back as its text.
  static std::string ExportTo(const std::string& path,
                              const std::string& data_folder = DataFolder());
  // Imports the chosen file into the data folder; a refusal or failure comes back as its text.
  static std::string ImportFrom(const std::string& path,
                                const std::string& data_folder = DataFolder());
};

}  // namespace vc::core
