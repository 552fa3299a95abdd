#pragma once

#include <QFuture>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "core/util/DataFolder.h"

namespace vc::app {

// The menu's settings export and import: the file picker over the owner window, then the
// transfer of core::SettingsTransferActions. Each future gives the notice text to show, or none
// when the user chose no file (or one without a local path). UI thread.
class SettingsTransferCommands {
 public:
  static QFuture<std::optional<QString>> ExportAsync(QWidget* owner,
                                                     std::string data_folder = core::DataFolder());
  static QFuture<std::optional<QString>> ImportAsync(QWidget* owner,
                                                     std::string data_folder = core::DataFolder());
};

}  // namespace vc::app
