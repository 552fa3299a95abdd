#pragma once

#include <QByteArray>
#include <QtGlobal>

#include "core/util/OfflineSwitch.h"

namespace vc::test {

// Turns the offline switch off for the life of the object, for a test that downloads from a
// local server; the test programs start with it on so that no test reaches the internet.
class DownloadsOn {
 public:
  DownloadsOn()
      : was_set_(qEnvironmentVariableIsSet(core::OfflineSwitch::Variable)),
        value_(qgetenv(core::OfflineSwitch::Variable)) {
    qunsetenv(core::OfflineSwitch::Variable);
  }
  ~DownloadsOn() {
    if (was_set_) qputenv(core::OfflineSwitch::Variable, value_);
  }
  DownloadsOn(const DownloadsOn&) = delete;
  DownloadsOn& operator=(const DownloadsOn&) = delete;

 private:
  const bool was_set_;
  const QByteArray value_;
};

}  // namespace vc::test
