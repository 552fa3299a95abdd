#pragma once

#include <QTimeZone>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace vc::core {

// Converts UTC instants to local time in one zone, as QTimeZone would, but cheaply on hot paths:
// it remembers the UTC offset of the transition span it last used and asks Qt again only when an
// instant falls outside that span. One object serves one thread; zones are resolved once per id
// and shared between threads.
class ZoneConverter {
 public:
  // The zone of that id, resolved once and shared; an unknown id gives an invalid zone, which
  // converts as UTC.
  explicit ZoneConverter(std::string_view zone_id);
  explicit ZoneConverter(const QTimeZone& zone);

  const QTimeZone& Zone() const;

  // Offset from UTC in seconds at the UTC instant in milliseconds since the epoch.
  int OffsetSeconds(int64_t utc_millis);
  // The local wall-clock time at that instant, as milliseconds since the local epoch.
  int64_t LocalMillis(int64_t utc_millis) {
    return utc_millis + int64_t{OffsetSeconds(utc_millis)} * 1000;
  }
  // Unix seconds rounded to the millisecond, halves to even, then converted.
  int64_t LocalMillis(double unix_seconds) { return LocalMillis(ToMillis(unix_seconds)); }

  // The day number (days since 1970-01-01) of a local time in milliseconds.
  static int64_t DayOf(int64_t local_millis);
  // Milliseconds since midnight of a local time.
  static int64_t TimeOfDayMillis(int64_t local_millis) {
    return local_millis - DayOf(local_millis) * kDayMillis;
  }
  // A day number as "yyyy-MM-dd".
  static std::string DateText(int64_t day);

  static constexpr int64_t kDayMillis = 86'400'000;

  // Unix seconds as whole milliseconds, halves to even; NaN gives 0, saturates at the range.
  static int64_t ToMillis(double unix_seconds);

 private:
  struct SharedZone;

  void Refresh(int64_t utc_millis);

  std::shared_ptr<SharedZone> zone_;
  int64_t span_start_ = std::numeric_limits<int64_t>::max();  // empty span until first use
  int64_t span_end_ = std::numeric_limits<int64_t>::min();
  int offset_seconds_ = 0;
};

}  // namespace vc::core
