#pragma once

#include <string_view>

namespace vc::core {

// The environment switch that turns the program's downloads of public data (the economic
// calendar, gamma levels) off, for machines without internet access and for tests.
class OfflineSwitch {
 public:
  static constexpr const char* Variable = "VELMORINCHARTS_OFFLINE";
  // The failure message of a download refused by the switch.
  static constexpr std::string_view Refusal = "descargas desactivadas";

  // True when the variable holds a non-empty value. Safe on any thread.
  static bool DownloadsOff();
};

}  // namespace vc::core
