/*
 * Turns a day's ticks into fixed 12-byte records and replaces the day's file with them in one
 * write. All records are built in memory first, so the file is touched only after every tick is
 * encoded. The file name and the symbol check are shared with TickTape, which keeps both sides
 * agreeing on where a day lives.
 */
#include "core/replay/TickTapeWriter.h"

#include <filesystem>

#include "core/replay/TickTape.h"
#include "core/util/AtomicFile.h"
#include "core/util/DayStamp.h"
#include "core/util/Errors.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

void PutInt32LittleEndian(char* out, int32_t value) {
  // Working on the unsigned form keeps the bit pattern of negative values: −1 becomes four FF
  // bytes.
  const auto bits = static_cast<uint32_t>(value);
  out[0] = static_cast<char>(bits & 0xFF);
  out[1] = static_cast<char>((bits >> 8) & 0xFF);
  out[2] = static_cast<char>((bits >> 16) & 0xFF);
  out[3] = static_cast<char>((bits >> 24) & 0xFF);
}

}  // namespace

std::string TickTapeWriter::FileName(const std::string& instrument, CalendarDate day) {
  return instrument + "_" + DayStamp(day) + ".bin";
}

bool TickTapeWriter::IsSafeInstrument(std::string_view instrument) {
  return instrument.find('/') == std::string_view::npos &&
         instrument.find('\\') == std::string_view::npos &&
         instrument.find("..") == std::string_view::npos;
}

int32_t TickTapeWriter::Write(const std::string& folder, const std::string& instrument,
                              CalendarDate day, std::span<const Tick> ticks, double tick_size) {
  // Being first, this returns 0 for an empty list even when the symbol would be refused below.
  if (ticks.empty()) return 0;
  if (!IsSafeInstrument(instrument)) {
    throw InvalidOperationError("El símbolo «" + instrument +
                                "» no sirve como nombre de fichero de ticks");
  }
  const double day_start = static_cast<double>(DayStartUnixMilliseconds(day));
  std::string records(ticks.size() * TickTape::BytesPerTrade, '\0');
  char* out = records.data();
  for (const Tick& tick : ticks) {
    // The timestamp is in seconds and is rounded to whole milliseconds before the day start is
    // subtracted; a tick before the day gives a negative offset.
    const double milliseconds = RoundHalfEven(tick.Timestamp * MillisecondsPerSecond) - day_start;
    // With a tick size of 0.25, a price of 5000.25 is stored as 20001.
    const double price = RoundHalfEven(tick.Price / tick_size);
    double size = RoundHalfEven(tick.Size);
    if (size < 1) size = 1;  // NaN fails the test and stays NaN, which gives 0
    PutInt32LittleEndian(out, SaturatingToInt32(milliseconds));
    PutInt32LittleEndian(out + 4, SaturatingToInt32(price));
    PutInt32LittleEndian(out + 8, SaturatingToInt32(size));
    out += TickTape::BytesPerTrade;
  }
  const std::string path = (std::filesystem::path(folder) / FileName(instrument, day)).string();
  CreateParentFolders(path);
  WriteFileAtomically(path, records);
  return SaturatingToInt32(static_cast<double>(ticks.size()));
}

}  // namespace vc::core
