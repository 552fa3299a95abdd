#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vc::core {

// One trading window: minutes of the day, the start inside and the end outside.
struct SessionWindow {
  int32_t Start = 0;
  int32_t End = 0;

  bool operator==(const SessionWindow&) const = default;
};

// Trading-hours texts in Madrid time such as "8:00-14:00, 15:30-21:00": parsed into sorted
// windows that neither overlap nor cross midnight, written back in one canonical form.
class SessionSchedule {
 public:
  // The schedule of a missing or invalid text.
  static constexpr std::string_view Default = "8:00-21:00";

  // Windows separated by "," or ";" (empty pieces skipped), each two clock texts joined by "-";
  // none when any window is invalid, two overlap or no window is given.
  static std::optional<std::vector<SessionWindow>> TryParse(std::string_view text);
  // "8:00-14:00, 15:30-21:00".
  static std::string Format(std::span<const SessionWindow> schedule);
  static bool IsOpen(std::span<const SessionWindow> schedule, int32_t minute_of_day);
  // 480 gives "8:00", 5 gives "0:05", 1440 gives "24:00".
  static std::string Clock(int32_t minutes);
  // "8", "8:5" or " 8 : 05 " as a minute of the day from 0 to 1440; none otherwise.
  static std::optional<int32_t> Minutes(std::string_view text);
};

}  // namespace vc::core
