/*
 * Finds an instrument's day files by name and decodes them into columns. The constructor scans the
 * folder once and keeps two parallel lists, sorted days and their paths. Read asks PathOf for the
 * file, which searches that listing first and looks in the folder again only for a day it lacks,
 * then splits the bytes into 12-byte records. Name matching is shared by the listing and the later
 * look, so both accept the same spellings.
 */
#include "core/replay/TickTape.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "core/replay/TickTapeWriter.h"
#include "core/util/AtomicFile.h"
#include "core/util/DayStamp.h"
#include "core/util/Utf8.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".bin";
constexpr size_t kStampLength = 8;

struct DayFile {
  CalendarDate Date;
  std::string Path;
  bool ExactName = false;
};

// Each byte passes through unsigned char first, because a plain char may be signed and a byte of
// 0x80 or more would then fill the higher bits with ones. E8 03 00 00 gives 1000.
int32_t Int32LittleEndian(const char* in) {
  const auto byte = [in](int k) {
    return static_cast<uint32_t>(static_cast<unsigned char>(in[k]));
  };
  return static_cast<int32_t>(byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24));
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return ToUpperInvariant(text.substr(text.size() - suffix.size())) == ToUpperInvariant(suffix);
}

// The date of a file named instrument + "_" + yyyyMMdd + ".bin", the instrument and the
// extension in any letter case; none for any other name.
std::optional<CalendarDate> DateOfName(std::string_view name, std::string_view upper_instrument) {
  if (!EndsWithIgnoringCase(name, kExtension)) return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - kExtension.size());
  // The stem needs at least the 8 stamp characters and the underscore, otherwise the subtraction
  // below would wrap around. For mes_20250103 the stem has 12 characters, so the underscore is
  // expected at index 3.
  if (stem.size() < kStampLength + 1) return std::nullopt;
  const size_t underscore = stem.size() - kStampLength - 1;
  if (stem[underscore] != '_') return std::nullopt;
  // Only the file's side is converted here: the caller must pass the instrument already in upper
  // case.
  if (ToUpperInvariant(stem.substr(0, underscore)) != upper_instrument) return std::nullopt;
  return ParseDayStamp(stem.substr(underscore + 1));
}

// Every day file of the instrument with at least one record, one per day (the exact spelling
// first), ascending.
std::vector<DayFile> ListDayFiles(const std::string& folder, const std::string& instrument) {
  std::vector<DayFile> files;
  if (!TickTapeWriter::IsSafeInstrument(instrument) || !fs::is_directory(folder)) return files;
  const std::string upper_instrument = ToUpperInvariant(instrument);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const std::optional<CalendarDate> date = DateOfName(name, upper_instrument);
    // A file under 12 bytes holds no whole record, so it is dropped before the choice between
    // spellings and cannot displace a usable file of the same day.
    if (!date || entry.file_size() < static_cast<uintmax_t>(TickTape::BytesPerTrade)) continue;
    files.push_back(
        DayFile{*date, entry.path().string(), name == TickTapeWriter::FileName(instrument, *date)});
  }
  // Sorting by day brings the spellings of one day together with the preferred one first. The
  // unique call below depends on both, as it compares neighbours and keeps the first of each run.
  std::sort(files.begin(), files.end(), [](const DayFile& a, const DayFile& b) {
    if (a.Date != b.Date) return a.Date < b.Date;
    if (a.ExactName != b.ExactName) return a.ExactName;
    return a.Path < b.Path;  // two other spellings: a fixed choice
  });
  files.erase(std::unique(files.begin(), files.end(),
                          [](const DayFile& a, const DayFile& b) { return a.Date == b.Date; }),
              files.end());
  return files;
}

}  // namespace

TickTape::TickTape(std::string folder, std::string instrument)
    : folder_(std::move(folder)), instrument_(std::move(instrument)) {
  // Both lists grow in the same step, so one index serves a day and its path.
  for (DayFile& file : ListDayFiles(folder_, instrument_)) {
    days_.push_back(file.Date);
    day_paths_.push_back(std::move(file.Path));
  }
}

std::string TickTape::FileFor(CalendarDate day) const {
  return (fs::path(folder_) / TickTapeWriter::FileName(instrument_, day)).string();
}

std::vector<CalendarDate> TickTape::Discover(const std::string& folder,
                                             const std::string& instrument) {
  std::vector<CalendarDate> days;
  for (const DayFile& file : ListDayFiles(folder, instrument)) days.push_back(file.Date);
  return days;
}

std::optional<std::string> TickTape::PathOf(CalendarDate day) const {
  // The binary search needs days_ ascending, which the sort in ListDayFiles provides.
  const auto found = std::lower_bound(days_.begin(), days_.end(), day);
  if (found != days_.end() && *found == day) {
    return day_paths_[static_cast<size_t>(found - days_.begin())];
  }
  // This must come before FileFor, which joins the symbol into a path without checking it.
  if (!TickTapeWriter::IsSafeInstrument(instrument_)) return std::nullopt;
  // A day missing from the listing: its file may have come since, in any spelling.
  const std::string exact = FileFor(day);
  if (FileExists(exact)) return exact;
  std::error_code error;
  const std::string upper_instrument = ToUpperInvariant(instrument_);
  // The error_code forms make a missing or unreadable folder end the loop with no path instead of
  // an exception. A name that is no day file gives an empty optional, which never equals the day.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    if (DateOfName(it->path().filename().string(), upper_instrument) == day) {
      return it->path().string();
    }
  }
  return std::nullopt;
}

std::optional<TickDay> TickTape::Read(CalendarDate day) const {
  const std::optional<std::string> path = PathOf(day);
  if (!path) return std::nullopt;
  const std::optional<std::string> bytes = ReadFileIfExists(*path);
  if (!bytes) return std::nullopt;
  // Whole division drops an incomplete last record: 30 bytes give 2 trades.
  const size_t count = bytes->size() / BytesPerTrade;
  if (count == 0) return std::nullopt;
  std::vector<int32_t> milliseconds(count);
  std::vector<int32_t> price_ticks(count);
  std::vector<int32_t> volumes(count);
  const char* record = bytes->data();
  // The offsets 0, 4 and 8 must match the field order that TickTapeWriter::Write uses.
  for (size_t i = 0; i < count; ++i, record += BytesPerTrade) {
    milliseconds[i] = Int32LittleEndian(record);
    price_ticks[i] = Int32LittleEndian(record + 4);
    volumes[i] = Int32LittleEndian(record + 8);
  }
  return TickDay(day, std::move(milliseconds), std::move(price_ticks), std::move(volumes));
}

}  // namespace vc::core
