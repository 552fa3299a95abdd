/*
 * Parses the two window bounds once at construction, then tests a moment by shifting its UTC
 * milliseconds by the zone's offset at that moment and comparing the time of day left over.
 * Looking the offset up on each call is what makes the window follow daylight saving.
 */
#include "core/marketdata/RthWindow.h"

#include <QDateTime>

#include "core/indicators/Ziroduva.h"
#include "core/util/Errors.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// Unix milliseconds of 0001-01-01 and of the end of 9999-12-31.
constexpr int64_t kMinMilliseconds = -62135596800000;
constexpr int64_t kMaxMilliseconds = 253402300799999;
constexpr int64_t kMillisecondsPerDay = 86400000;

}  // namespace

RthWindow::RthWindow(const std::optional<std::string>& start_text,
                     const std::optional<std::string>& end_text)
    : zone_(Ziroduva::ZoneInfo(ZoneName)),
      start_(Ziroduva::TimeOfDay(start_text, HoursMinutes(9, 30))),
      end_(Ziroduva::TimeOfDay(end_text, HoursMinutes(16, 0))) {}

bool RthWindow::Contains(double t) const {
  const int64_t ms = SaturatingToInt64(RoundHalfEven(t * 1000.0));
  if (ms < kMinMilliseconds || ms > kMaxMilliseconds) {
    throw ArgumentOutOfRangeError("Hora fuera del intervalo de fechas admitido");
  }
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
  const int64_t local_ms = ms + static_cast<int64_t>(zone_.offsetFromUtc(utc)) * 1000;
  int64_t day_ms = local_ms % kMillisecondsPerDay;
  // The remainder is negative for local times before 1970: -1 ms becomes 86399999, the last
  // millisecond of the day.
  if (day_ms < 0) day_ms += kMillisecondsPerDay;
  const TimeSpan time_of_day = std::chrono::milliseconds(day_ms);
  // An end before the start wraps past midnight: 22:00 to 04:00 holds 23:00 and 03:00 but not
  // 04:00. Equal bounds go to the line below and hold nothing.
  if (end_ < start_) return time_of_day >= start_ || time_of_day < end_;
  return time_of_day >= start_ && time_of_day < end_;
}

}  // namespace vc::core
