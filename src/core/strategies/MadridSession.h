#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/strategies/AutoStrategySettings.h"
#include "core/strategies/SessionSchedule.h"
#include "core/util/ZoneConverter.h"

namespace vc::core {

// The Madrid wall clock of the strategies' trading hours and trading day. Instants are
// milliseconds since the Unix epoch. Conversions reuse the offset of the last summer-time span, so
// a caller stepping through candles rarely asks the time-zone database; one object serves one
// thread.
class MadridSession {
 public:
  // "Europe/Madrid", or the machine's zone when the system does not know it.
  MadridSession();

  // The Madrid wall-clock time as milliseconds since the local epoch.
  int64_t MadridTime(int64_t utc_millis) { return zone_.LocalMillis(utc_millis); }
  // The Madrid calendar day, as days since 1970-01-01.
  int64_t Day(int64_t utc_millis) { return ZoneConverter::DayOf(MadridTime(utc_millis)); }
  // Minutes since Madrid midnight, the seconds dropped.
  int32_t MinuteOfDay(int64_t utc_millis) {
    return static_cast<int32_t>(ZoneConverter::TimeOfDayMillis(MadridTime(utc_millis)) / 60'000);
  }
  // Whether the settings' trading hours (the default ones when their text is not valid) are open.
  bool IsOpen(const AutoStrategySettings& settings, int64_t utc_millis);

 private:
  ZoneConverter zone_;
  // The schedule of the last sessions text asked about, parsed once.
  std::optional<std::string> sessions_text_;
  std::vector<SessionWindow> schedule_;
  bool parsed_ = false;
};

}  // namespace vc::core
