#pragma once

#include <cstdint>

#include "core/util/DayStamp.h"

// The UTC calendar days of tick tape files.
namespace vc::core {

// Milliseconds since the Unix epoch of 00:00 UTC of the date.
int64_t DayStartUnixMilliseconds(CalendarDate date);
// The UTC date of a time in whole seconds since the Unix epoch.
CalendarDate UtcDateOfSeconds(int64_t seconds);

}  // namespace vc::core
