#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/marketdata/Tick.h"
#include "core/replay/TapeDates.h"

namespace vc::core {

// Writes tick tape day files: one file per instrument and UTC day, named
// "<symbol>_<yyyyMMdd>.bin", holding 12-byte little-endian records of milliseconds since the
// day's 00:00 UTC, price in whole ticks and size in whole contracts (int32 each), with no
// header. Two writes of one day file at the same moment are not supported.
class TickTapeWriter {
 public:
  static constexpr double MillisecondsPerSecond = 1000.0;

  static std::string FileName(const std::string& instrument, CalendarDate day);

  // True when the symbol can name a file inside the tape folder: it holds no "/", "\" or "..".
  static bool IsSafeInstrument(std::string_view instrument);

  // Writes the ticks in the given order, replacing the day's file through its ".tmp" sibling,
  // and returns how many were written. Prices and sizes round half to even and every field
  // saturates at the int32 range (NaN gives 0); sizes below 1 become 1. No tick is checked
  // against the day. An empty list writes nothing and creates no folder. Throws FileError, and
  // InvalidOperationError for a symbol that is not safe in a file name.
  static int32_t Write(const std::string& folder, const std::string& instrument, CalendarDate day,
                       std::span<const Tick> ticks, double tick_size);
};

}  // namespace vc::core
