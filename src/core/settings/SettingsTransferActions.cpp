#include "core/settings/SettingsTransferCommands.h"

#include <system_error>

#include "core/settings/SettingsTransfer.h"
#include "core/util/AppLog.h"

namespace vc::core {

std::string SettingsTransferCommands::SuggestedExportName(const QDate& today) {
  return "velmorincharts-ajustes-" + today.toString(QStringLiteral("yyyyMMdd")).toStdString() +
         ".json";
}

std::string SettingsTransferCommands::ExportTo(const std::string& path,
                                               const std::string& data_folder) {
  try {
    const std::string count = std::to_string(SettingsTransfer::Export(data_folder, path));
    AppLog::Info("Ajustes exportados a " + path + ": " + count + " ficheros");
    return "Ajustes exportados (" + count + " ficheros)";
  } catch (const std::system_error& error) {
    AppLog::Error("No se pudieron exportar los ajustes", std::current_exception());
    return std::string("No se pudieron exportar los ajustes: ") + error.what();
  }
}

std::string SettingsTransferCommands::ImportFrom(const std::string& path,
                                                 const std::string& data_folder) {
  try {
    const SettingsTransferResult result = SettingsTransfer::Import(path, data_folder);
    const std::string count = std::to_string(result.Written);
    AppLog::Info("Ajustes importados de " + path + ": " + count + " ficheros");
    std::string text =
        "Ajustes importados (" + count + " ficheros). Reinicia la aplicación para aplicarlos";
    if (!result.Refused.empty()) {
      const std::string names = result.RefusedText();
      AppLog::Warning("Ajustes no importados de " + path + " porque no se pueden leer: " + names);
      text += ". No se importaron porque no se pueden leer: " + names;
    }
    return text;
  } catch (const SettingsImportRefused& error) {
    AppLog::Error("No se pudieron importar los ajustes", std::current_exception());
    return std::string("No se pudieron importar los ajustes: ") + error.what();
  } catch (const std::system_error& error) {
    AppLog::Error("No se pudieron importar los ajustes", std::current_exception());
    return std::string("No se pudieron importar los ajustes: ") + error.what();
  }
}

}  // namespace vc::core
