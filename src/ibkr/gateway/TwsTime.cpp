/*
 * Turns the time text of an execution into a QDateTime with a fixed offset from UTC. A dash at
 * index 8 selects the UTC form; other text is split at spaces into date, time and an optional zone
 * name, which FindZone looks up. Both forms pass the same 17-character check, and text that fails
 * it raises a FormatError quoting the input as received.
 */
#include "ibkr/gateway/TwsTime.h"

#include <QByteArray>
#include <string>
#include <vector>

#include "core/util/Errors.h"
#include "core/util/Utf8.h"

namespace vc::ibkr {

namespace {

// Exactly `count` digits at `at`, or -1.
int Digits(std::string_view text, size_t at, size_t count) {
  // The caller checks the length first; nothing here stops text[i] from running past the end.
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "yyyyMMdd?HH:mm:ss" with the given separator, exactly 17 characters.
std::optional<std::pair<QDate, QTime>> DateAndTime(std::string_view text, char separator) {
  if (text.size() != 17 || text[8] != separator || text[11] != ':' || text[14] != ':') {
    return std::nullopt;
  }
  const QDate date(Digits(text, 0, 4), Digits(text, 4, 2), Digits(text, 6, 2));
  const QTime time(Digits(text, 9, 2), Digits(text, 12, 2), Digits(text, 15, 2));
  // A bad month, day or time field arrives as -1 and makes its QDate or QTime invalid, but QDate
  // accepts negative years, so the year needs its own test.
  if (Digits(text, 0, 4) < 0 || !date.isValid() || !time.isValid()) return std::nullopt;
  return std::pair{date, time};
}

[[noreturn]] void Unrecognized(std::string_view text) {
  throw core::FormatError("Hora de ejecucion no reconocida: '" + std::string(text) + "'");
}

}  // namespace

QDateTime TwsTime::ParseExecution(std::string_view text, const QTimeZone& default_zone) {
  const std::string trimmed_text = core::TrimWhiteSpace(text);
  const std::string_view trimmed = trimmed_text;
  if (trimmed.size() > 16 && trimmed[8] == '-') {
    const auto utc = DateAndTime(trimmed.substr(0, 17), '-');
    if (!utc) Unrecognized(text);
    return QDateTime(utc->first, utc->second, QTimeZone::utc()).toOffsetFromUtc(0);
  }

  std::vector<std::string_view> parts;
  size_t at = 0;
  while (at < trimmed.size()) {
    // After the last space find gives npos, which min cuts to the length; repeated spaces give
    // empty parts, which are skipped.
    const size_t end = std::min(trimmed.find(' ', at), trimmed.size());
    if (end > at) parts.push_back(trimmed.substr(at, end - at));
    at = end + 1;
  }
  if (parts.size() < 2) Unrecognized(text);
  const std::string wall_text = std::string(parts[0]) + " " + std::string(parts[1]);
  const auto wall = DateAndTime(wall_text, ' ');
  if (!wall) Unrecognized(text);
  const QTimeZone zone =
      parts.size() > 2 ? FindZone(parts[2]).value_or(default_zone) : default_zone;
  const QDateTime local(wall->first, wall->second, zone);
  // The offset is the one in force at that local time: 09:30 five hours behind UTC keeps its clock
  // reading and carries -18000 seconds.
  return local.toOffsetFromUtc(local.offsetFromUtc());
}

std::optional<QTimeZone> TwsTime::FindZone(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const QByteArray id(name.data(), static_cast<qsizetype>(name.size()));
  // Links such as "US/Eastern" are valid without being listed as available.
  if (QTimeZone zone(id); zone.isValid()) return zone;
  const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
  if (QTimeZone zone(iana); !iana.isEmpty() && zone.isValid()) return zone;
  return std::nullopt;
}

}  // namespace vc::ibkr
