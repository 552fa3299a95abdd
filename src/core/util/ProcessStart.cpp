/*
 * Works out the age of this process by subtracting its start time, taken from /proc/self/stat in
 * ticks after boot, from the current boot clock. StartTicksFromStat only parses text;
 * MillisecondsSinceProcessStart does the reading and converts both times to milliseconds.
 */
#include "core/util/ProcessStart.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace vc::core {

std::optional<uint64_t> StartTicksFromStat(std::string_view stat_line) {
  // Fields after the command name start with the third, the state; the start time is the 22nd.
  const size_t name_end = stat_line.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat_line.substr(name_end + 1);
  constexpr int kStartTimeField = 22;
  for (int field = 3;; ++field) {
    const size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    const size_t end = std::min(rest.find(' '), rest.size());
    if (field == kStartTimeField) {
      uint64_t ticks = 0;
      const char* last = rest.data() + end;
      const auto [stop, error] = std::from_chars(rest.data(), last, ticks);
      // The number must fill the whole field; a partly numeric one gives none.
      if (error != std::errc() || stop != last) return std::nullopt;
      return ticks;
    }
    rest.remove_prefix(end);
  }
}

std::optional<double> MillisecondsSinceProcessStart() {
  std::ifstream file("/proc/self/stat");
  const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::optional<uint64_t> ticks = StartTicksFromStat(line);
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  timespec now{};
  // An unreadable file leaves the line empty and so gives no ticks. CLOCK_BOOTTIME includes time
  // spent suspended, as the start time does.
  if (!ticks || ticks_per_second <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
    return std::nullopt;
  }
  const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1e6;
  const double start_ms = static_cast<double>(*ticks) * 1000.0 / ticks_per_second;
  // At 100 ticks per second, 250 ticks are 2500 ms; a negative difference becomes 0.
  return std::max(0.0, now_ms - start_ms);
}

}  // namespace vc::core
