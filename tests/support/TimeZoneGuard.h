#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace vc::test {

// Sets the process's time zone (the TZ variable, "UTC", "Asia/Tokyo") for the life of the
// object, so the computer's local time is known. Restores the previous value afterwards.
class TimeZoneGuard {
 public:
  explicit TimeZoneGuard(const char* zone)
      : had_previous_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZoneGuard() {
    if (had_previous_) {
      qputenv("TZ", previous_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }
  TimeZoneGuard(const TimeZoneGuard&) = delete;
  TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

 private:
  bool had_previous_;
  QByteArray previous_;
};

}  // namespace vc::test
