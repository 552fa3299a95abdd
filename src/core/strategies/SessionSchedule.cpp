/*
 * Turns trading-hours text into windows of minutes and back. TryParse cuts the text into windows
 * and each window into two ends, which Minutes reads; one bad window rejects the whole text, so a
 * caller gets no partial schedule. Sorting lets the overlap test compare neighbours only, while
 * IsOpen works in any order.
 */
#include "core/strategies/SessionSchedule.h"

#include <algorithm>
#include <limits>

#include "core/util/Utf8.h"

namespace vc::core {
namespace {

// Splits at any of the separators, keeping empty pieces.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // Runs one past the last character, so the end of the text closes the last piece. Empty text
  // therefore gives one empty piece, and Minutes can read pieces[0] without a check.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

// A non-empty run of ASCII digits as a 32-bit integer; none on anything else or an overflow.
std::optional<int32_t> Digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Tested after each digit, so the 64-bit value stays far from overflow however long the text
    // is.
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

}  // namespace

std::optional<int32_t> SessionSchedule::Minutes(std::string_view text) {
  const std::vector<std::string_view> pieces = Split(text, ":");
  if (pieces.size() > 2) return std::nullopt;
  const std::optional<int32_t> hours = Digits(TrimWhiteSpace(pieces[0]));
  if (!hours) return std::nullopt;
  int32_t minutes = 0;
  if (pieces.size() == 2) {
    const std::optional<int32_t> read = Digits(TrimWhiteSpace(pieces[1]));
    if (!read || *read >= 60) return std::nullopt;
    minutes = *read;
  }
  // 64 bits, because the hours can be as large as an int32_t holds. "24:00" gives 1440 and passes,
  // so a window can end at midnight; "24:01" gives 1441 and fails.
  const int64_t total = int64_t{*hours} * 60 + minutes;
  if (total > 1440) return std::nullopt;
  return static_cast<int32_t>(total);
}

std::optional<std::vector<SessionWindow>> SessionSchedule::TryParse(std::string_view text) {
  std::vector<SessionWindow> windows;
  for (const std::string_view raw : Split(text, ",;")) {
    const std::string piece = TrimWhiteSpace(raw);
    if (piece.empty()) continue;
    // The ends are views into piece, which must stay alive while they are read.
    const std::vector<std::string_view> ends = Split(piece, "-");
    if (ends.size() != 2) return std::nullopt;
    const std::optional<int32_t> start = Minutes(TrimWhiteSpace(ends[0]));
    const std::optional<int32_t> end = Minutes(TrimWhiteSpace(ends[1]));
    // Refuses empty windows and those past midnight: "22:00-2:00" gives 1320 and 120.
    if (!start || !end || *start >= *end) return std::nullopt;
    windows.push_back({*start, *end});
  }
  if (windows.empty()) return std::nullopt;
  std::sort(windows.begin(), windows.end(), [](const SessionWindow& a, const SessionWindow& b) {
    return a.Start != b.Start ? a.Start < b.Start : a.End < b.End;
  });
  for (size_t i = 1; i < windows.size(); ++i) {
    if (windows[i].Start < windows[i - 1].End) return std::nullopt;  // touching is fine
  }
  return windows;
}

std::string SessionSchedule::Format(std::span<const SessionWindow> schedule) {
  std::string text;
  for (const SessionWindow& window : schedule) {
    if (!text.empty()) text += ", ";
    text += Clock(window.Start) + "-" + Clock(window.End);
  }
  return text;
}

bool SessionSchedule::IsOpen(std::span<const SessionWindow> schedule, int32_t minute_of_day) {
  return std::any_of(schedule.begin(), schedule.end(), [minute_of_day](const SessionWindow& w) {
    return w.Start <= minute_of_day && minute_of_day < w.End;
  });
}

std::string SessionSchedule::Clock(int32_t minutes) {
  const int32_t rest = minutes % 60;
  return std::to_string(minutes / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

}  // namespace vc::core
