/*
 * Turns an export or import into a sentence for the user and matching log entries. Both actions
 * return text for success and for the failures they catch, so the caller only has to show it.
 * Exceptions outside the caught types still reach the caller.
 */
#include "core/settings/SettingsTransferActions.h"

#include <system_error>

#include "core/settings/SettingsTransfer.h"
#include "core/util/AppLog.h"

namespace vc::core {

// Year, month and day in fixed width make the names sort by date; two exports on one day get the
// same suggestion.
std::string SettingsTransferActions::SuggestedExportName(const QDate& today) {
  return "velmorincharts-ajustes-" + today.toString(QStringLiteral("yyyyMMdd")).toStdString() +
         ".json";
}

std::string SettingsTransferActions::ExportTo(const std::string& path,
                                              const std::string& data_folder) {
  try {
    const SettingsTransferResult result = SettingsTransfer::Export(data_folder, path);
    const std::string count = std::to_string(result.Written);
    AppLog::Info("Ajustes exportados a " + path + ": " + count + " ficheros");
    std::string text = "Ajustes exportados (" + count + " ficheros)";
    // Refused files do not make the export a failure: the count stays in the message and the names
    // are added to it.
    if (!result.Refused.empty()) {
      const std::string names = result.RefusedText();
      AppLog::Warning("Ajustes no exportados a " + path + " porque no se pueden leer: " + names);
      text += ". No se exportaron porque no se pueden leer: " + names;
    }
    return text;
  } catch (const std::system_error& error) {
    AppLog::Error("No se pudieron exportar los ajustes", std::current_exception());
    return std::string("No se pudieron exportar los ajustes: ") + error.what();
  }
}

std::string SettingsTransferActions::ImportFrom(const std::string& path,
                                                const std::string& data_folder) {
  try {
    const SettingsTransferResult result = SettingsTransfer::Import(path, data_folder);
    const std::string count = std::to_string(result.Written);
    AppLog::Info("Ajustes importados de " + path + ": " + count + " ficheros");
    std::string text =
        "Ajustes importados (" + count + " ficheros). Reinicia la aplicación para aplicarlos";
    // As in ExportTo, the refused names follow the success text, here after the request to
    // restart.
    if (!result.Refused.empty()) {
      const std::string names = result.RefusedText();
      AppLog::Warning("Ajustes no importados de " + path + " porque no se pueden leer: " + names);
      text += ". No se importaron porque no se pueden leer: " + names;
    }
    // The restart is asked for because the stores read their files at start-up; importing changes
    // only the files.
    return text;
  } catch (const SettingsImportRefused& error) {
    // SettingsImportRefused derives from std::runtime_error, not std::system_error, so the handler
    // below would not catch it.
    AppLog::Error("No se pudieron importar los ajustes", std::current_exception());
    return std::string("No se pudieron importar los ajustes: ") + error.what();
  } catch (const std::system_error& error) {
    // A file error can come after some members were written, so this message does not mean the
    // folder is unchanged.
    AppLog::Error("No se pudieron importar los ajustes", std::current_exception());
    return std::string("No se pudieron importar los ajustes: ") + error.what();
  }
}

}  // namespace vc::core
