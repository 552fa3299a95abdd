#pragma once

#include <string>
#include <vector>

#include "core/replay/TapeDates.h"

namespace vc::core {

// One instrument of a tick tape folder with its first and last day file.
struct InstrumentDays {
  std::string Instrument;  // upper case
  CalendarDate First;
  CalendarDate Last;

  bool operator==(const InstrumentDays&) const = default;
};

std::string ToString(const InstrumentDays& days);

// The tick tape folder of the replay windows: the one remembered in "replay-folder.txt" of the
// data folder, a quick listing of what it holds and the help for a folder without day files.
// For the user-interface thread.
class ReplayTickFolder {
 public:
  // The remembered folder, trimmed (whether it still exists is not tested); else the data
  // folder's "ticks", created when missing. Never fails and never empty.
  static std::string LoadFolder();
  // Remembers the folder, as given, for the next run. A failure is logged and otherwise
  // ignored: the folder is then simply not remembered.
  static void SaveFolder(const std::string& folder);
  // The instruments with day files ("<instrument>_<yyyyMMdd>.bin", any letter case, sizes not
  // looked at) directly in the folder, in the order the sorted file names first show them.
  // Throws std::filesystem::filesystem_error when the folder does not exist; one that cannot be
  // listed gives what was read of it.
  static std::vector<InstrumentDays> AvailableInstruments(const std::string& folder);
  static std::string NoTicksHelp(const std::string& folder);
};

}  // namespace vc::core
