/*
 * Answers offset queries from a remembered span of UTC time and falls back to Qt under the zone's
 * mutex when an instant lies outside it. The span and offset belong to one converter and are read
 * without a lock, while the zone behind them may be shared through a process-wide cache. The date
 * helpers are plain arithmetic on milliseconds and day numbers.
 */
#include "core/util/ZoneConverter.h"

#include <QDateTime>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "core/util/Rounding.h"

namespace vc::core {

// Qt's zone backends keep caches of their own, so queries on a shared zone are serialised.
struct ZoneConverter::SharedZone {
  explicit SharedZone(QTimeZone zone) : Zone(std::move(zone)) {}
  const QTimeZone Zone;
  std::mutex Mutex;
};

namespace {

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

ZoneConverter::ZoneConverter(std::string_view zone_id) {
  // The transparent comparator lets find take the string_view without building a string. Unknown
  // ids are cached too, as invalid zones.
  static std::map<std::string, std::shared_ptr<SharedZone>, std::less<>> cache;
  std::lock_guard lock(CacheMutex());
  auto found = cache.find(zone_id);
  if (found == cache.end()) {
    QTimeZone zone(QByteArray(zone_id.data(), static_cast<qsizetype>(zone_id.size())));
    found =
        cache.emplace(std::string(zone_id), std::make_shared<SharedZone>(std::move(zone))).first;
  }
  zone_ = found->second;
}

// Bypasses the cache: this zone gets a mutex of its own.
ZoneConverter::ZoneConverter(const QTimeZone& zone) : zone_(std::make_shared<SharedZone>(zone)) {}

const QTimeZone& ZoneConverter::Zone() const { return zone_->Zone; }

int ZoneConverter::OffsetSeconds(int64_t utc_millis) {
  // The span is half-open: its start belongs to it, its end to the next span.
  if (utc_millis < span_start_ || utc_millis >= span_end_) Refresh(utc_millis);
  return offset_seconds_;
}

void ZoneConverter::Refresh(int64_t utc_millis) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  std::lock_guard lock(zone_->Mutex);
  const QTimeZone& zone = zone_->Zone;
  if (!zone.isValid()) {
    // UTC for the widest span there is, so later calls skip this lock; kMax alone comes back, as
    // an exclusive end cannot cover it.
    offset_seconds_ = 0;
    span_start_ = kMin;
    span_end_ = kMax;
    return;
  }
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(utc_millis, QTimeZone::utc());
  offset_seconds_ = zone.offsetFromUtc(at);
  if (!zone.hasTransitions()) {
    // Without transition data the offset holds only for this millisecond.
    span_start_ = utc_millis;
    span_end_ = utc_millis == kMax ? kMax : utc_millis + 1;
    return;
  }
  // The last transition at or before the instant starts the span; the next one after ends it.
  const QTimeZone::OffsetData before =
      zone.previousTransition(utc_millis == kMax ? at : at.addMSecs(1));
  // Qt searches strictly before and strictly after the given time. Hence the extra millisecond
  // above: an instant exactly on a transition then starts its own span.
  const QTimeZone::OffsetData after = zone.nextTransition(at);
  span_start_ = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : kMin;
  span_end_ = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : kMax;
  if (span_start_ > utc_millis || span_end_ <= utc_millis) {
    span_start_ = utc_millis;
    span_end_ = utc_millis + 1;
  }
}

int64_t ZoneConverter::DayOf(int64_t local_millis) {
  // Division truncates towards zero, so a negative remainder moves the day back by one: -1 ms
  // gives 0 - 1 = day -1, while -86,400,000 ms divides evenly and stays day -1.
  const int64_t quotient = local_millis / kDayMillis;
  return quotient - (local_millis % kDayMillis < 0 ? 1 : 0);
}

std::string ZoneConverter::DateText(int64_t day) {
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

int64_t ZoneConverter::ToMillis(double unix_seconds) {
  // 0.0625 s is 62.5 ms and gives 62; 0.1875 s is 187.5 ms and gives 188.
  return SaturatingToInt64(RoundHalfEven(unix_seconds * 1000.0));
}

}  // namespace vc::core
