/*
 * Finds which tick day files a folder holds and remembers the chosen folder between runs. A
 * listing collects the names of regular files, sorts them, reads instrument and date out of each
 * through DayFileOf and merges them into one entry per instrument, without opening the files. The
 * folder choice lives in a small text file of the data folder; an exception while reading or
 * writing it does not reach the caller.
 */
#include "core/replay/ReplayTickFolder.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"
#include "core/util/DayStamp.h"
#include "core/util/RecordText.h"
#include "core/util/Utf8.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRememberedFolderFile = "replay-folder.txt";
constexpr const char* kDefaultFolderName = "ticks";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The instrument and date of a name "<instrument>_<yyyyMMdd>.bin" (the extension in any letter
// case, the instrument not empty); none for any other name.
std::optional<InstrumentDays> DayFileOf(std::string_view name) {
  // The length test comes first: with fewer than 4 characters, size() − 4 would wrap around.
  if (name.size() < 4 || ToUpperInvariant(name.substr(name.size() - 4)) != ".BIN") {
    return std::nullopt;
  }
  const std::string_view stem = name.substr(0, name.size() - 4);
  // The last underscore splits the name, so an instrument may contain others: "mes_x_20250102.bin"
  // gives MES_X on 2 January 2025.
  const size_t underscore = stem.rfind('_');
  if (underscore == std::string_view::npos || underscore == 0) return std::nullopt;
  const std::optional<CalendarDate> date = ParseDayStamp(stem.substr(underscore + 1));
  if (!date) return std::nullopt;
  // One file covers one day, so first and last start equal and the listing can merge entries by
  // min and max.
  return InstrumentDays{ToUpperInvariant(stem.substr(0, underscore)), *date, *date};
}

// Cuts up the eight-digit stamp: 20250102 becomes 2025-01-02.
std::string DateText(CalendarDate date) {
  const std::string stamp = DayStamp(date);
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2);
}

}  // namespace

std::string ToString(const InstrumentDays& days) {
  return RecordText("InstrumentDays")
      .Field("Instrument", days.Instrument)
      .Field("First", DateText(days.First))
      .Field("Last", DateText(days.Last))
      .Str();
}

std::string ReplayTickFolder::LoadFolder() {
  try {
    if (std::optional<std::string> content = ReadFileIfExists(DataFile(kRememberedFolderFile))) {
      std::string_view text = *content;
      // Left in place, the mark would become part of the path.
      if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
      std::string folder = TrimWhiteSpace(text);
      if (!folder.empty()) return folder;
    }
  } catch (const std::exception&) {
    // An unreadable file is no remembered folder.
  }
  const std::string folder = DataFile(kDefaultFolderName);
  std::error_code ignored;
  // A failure here is ignored and the path is returned anyway.
  fs::create_directories(folder, ignored);
  return folder;
}

void ReplayTickFolder::SaveFolder(const std::string& folder) {
  try {
    std::error_code ignored;
    fs::create_directories(DataFolder(), ignored);
    WriteFileAtomically(DataFile(kRememberedFolderFile), folder);
  } catch (const std::exception&) {
    AppLog::Warning("No se pudo recordar la carpeta de ticks " + folder, std::current_exception());
  }
}

std::vector<InstrumentDays> ReplayTickFolder::AvailableInstruments(const std::string& folder) {
  fs::directory_iterator it(folder);  // a missing folder throws
  std::vector<std::string> names;
  std::error_code error;
  // Increments report through error instead of throwing; a failure midway ends the loop and keeps
  // the names read so far.
  for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
    // Separate from error, so an entry whose kind cannot be read is skipped without ending the
    // listing.
    std::error_code kind_error;
    if (it->is_regular_file(kind_error)) names.push_back(it->path().filename().string());
  }
  // Listing order differs between file systems; sorted names give the same order everywhere.
  std::sort(names.begin(), names.end());
  std::vector<InstrumentDays> instruments;
  for (const std::string& name : names) {
    const std::optional<InstrumentDays> file = DayFileOf(name);
    if (!file) continue;
    const auto known = std::find_if(
        instruments.begin(), instruments.end(),
        [&](const InstrumentDays& entry) { return entry.Instrument == file->Instrument; });
    if (known == instruments.end()) {
      instruments.push_back(*file);
    } else {
      // Files of 2 and 10 January give that range even when days between them are missing.
      known->First = std::min(known->First, file->First);
      known->Last = std::max(known->Last, file->Last);
    }
  }
  return instruments;
}

std::string ReplayTickFolder::NoTicksHelp(const std::string& folder) {
  return "No hay ficheros de ticks (INSTRUMENTO_aaaammdd.bin) en " + folder +
         ". La aplicación graba los ticks mientras está abierta y conectada al broker; para "
         "usarlos aquí hay que convertirlos a estos ficheros por día (botón «Exportar ticks "
         "grabados» de Replay en el gráfico), o copiar a esa carpeta los que ya tengas.";
}

}  // namespace vc::core
