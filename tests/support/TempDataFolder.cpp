/*
 * Swaps the process-wide XDG_DATA_HOME variable for a temporary folder in the constructor and puts
 * the earlier state back in the destructor.
 */
#include "support/TempDataFolder.h"

#include <QDir>
#include <QStandardPaths>

#include "core/util/DataFolder.h"

namespace vc::test {

TempDataFolder::TempDataFolder() {
  // Unset and empty both read back as empty bytes, so whether the variable existed is kept
  // separately.
  had_previous_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  previous_ = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
  QStandardPaths::setTestModeEnabled(false);
}

TempDataFolder::~TempDataFolder() {
  if (had_previous_) {
    qputenv("XDG_DATA_HOME", previous_);
  } else {
    qunsetenv("XDG_DATA_HOME");
  }
}

std::string TempDataFolder::Root() const { return dir_.path().toStdString(); }

std::string TempDataFolder::DataFolder() const { return vc::core::DataFolder(); }

}  // namespace vc::test
