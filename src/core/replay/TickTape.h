#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/replay/TapeDates.h"
#include "core/replay/TickDay.h"

namespace vc::core {

// The day files of one instrument in one tick tape folder (see TickTapeWriter for the format).
// The instrument part of a file name matches the symbol without regard to letter case, so
// mes_20250103.bin is a day of "MES"; when both spellings of a day exist, the file named with
// the exact symbol is the one read. Immutable and free of open files: several threads may read
// different days of one tape at once.
class TickTape {
 public:
  static constexpr int32_t BytesPerTrade = 12;

  // Lists the days once: files added later are seen by a new tape only.
  TickTape(std::string folder, std::string instrument);

  const std::string& Folder() const { return folder_; }
  const std::string& Instrument() const { return instrument_; }
  // Ascending, each day once.
  const std::vector<CalendarDate>& Days() const { return days_; }

  // The folder joined with the file name of the exact symbol.
  std::string FileFor(CalendarDate day) const;
  // The whole day, decoded; none when it has no file or one shorter than one record (a shorter
  // remainder at the end is ignored). The day need not be in Days. Throws FileError.
  std::optional<TickDay> Read(CalendarDate day) const;

  // The days with a file of at least one record named "<instrument>_<yyyyMMdd>.bin" directly
  // in the folder, ascending; empty when the folder does not exist.
  static std::vector<CalendarDate> Discover(const std::string& folder,
                                            const std::string& instrument);

  // The path of the day's file as spelled on disk, from the listing or else from a new look;
  // none when the day has no file.
  std::optional<std::string> PathOf(CalendarDate day) const;

 private:
  std::string folder_;
  std::string instrument_;
  std::vector<CalendarDate> days_;
  std::vector<std::string> day_paths_;  // parallel to days_
};

}  // namespace vc::core
