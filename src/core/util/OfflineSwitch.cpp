#include "core/util/OfflineSwitch.h"

#include <QtGlobal>

namespace vc::core {

// Qt reads the environment under the lock its own writers take.
bool OfflineSwitch::DownloadsOff() { return !qEnvironmentVariableIsEmpty(Variable); }

}  // namespace vc::core
