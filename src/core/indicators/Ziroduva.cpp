/*
 * Resolves time zones and reads clock times for session settings, replacing unusable input with a
 * fallback instead of failing.
 */
#include "core/indicators/Ziroduva.h"

#include <mutex>
#include <set>

#include "core/util/AppLog.h"

namespace vc::core {
namespace {

// Both zone functions share this set, so an id reported by one is not logged again by the other.
// The lock covers the set and the logging, as callers may run on several threads.
void LogFallbackOnce(std::string_view id, std::string_view used) {
  static std::mutex mutex;
  static std::set<std::string> logged;
  std::lock_guard lock(mutex);
  if (!logged.insert(std::string(id)).second) return;
  AppLog::Warning("Zona horaria " + std::string(id) + " no disponible; se usa " +
                  std::string(used));
}

}  // namespace

QTimeZone Ziroduva::ZoneInfo(std::string_view id) {
  QTimeZone zone(QByteArray(id.data(), static_cast<qsizetype>(id.size())));
  if (zone.isValid()) return zone;
  QTimeZone madrid(QByteArrayLiteral("Europe/Madrid"));
  if (madrid.isValid()) {
    LogFallbackOnce(id, "Europe/Madrid");
    return madrid;
  }
  LogFallbackOnce(id, "UTC");
  return QTimeZone::utc();
}

ZoneConverter Ziroduva::Converter(std::string_view id) {
  ZoneConverter converter(id);
  if (converter.Zone().isValid()) return converter;
  ZoneConverter madrid{std::string_view(DefaultTimezone)};
  LogFallbackOnce(id, madrid.Zone().isValid() ? "Europe/Madrid" : "UTC");
  return madrid;  // converts as UTC when the system lacks Madrid too
}

// "09:30" gives 9 hours and 30 minutes; "9:30" fails the length test and "24:00" the range test,
// so both give the fallback. The length test must precede the indexing.
TimeSpan Ziroduva::TimeOfDay(const std::optional<std::string>& text, TimeSpan fallback) {
  if (!text || text->size() != 5 || (*text)[2] != ':') return fallback;
  auto digit = [&](size_t i) -> int {
    const char c = (*text)[i];
    return c >= '0' && c <= '9' ? c - '0' : -1;
  };
  const int h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
  if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0) return fallback;
  const int hours = h1 * 10 + h2;
  const int minutes = m1 * 10 + m2;
  if (hours > 23 || minutes > 59) return fallback;
  return HoursMinutes(hours, minutes);
}

}  // namespace vc::core
