#pragma once

#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/indicators/Overlay.h"
#include "core/indicators/ZiroduvaSettings.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/util/TimeSpan.h"
#include "core/util/ZoneConverter.h"

namespace vc::core {

// A session of the level calendar: its key day (the RTH date, or the Monday of a week), the first
// and last candle carrying it, and the prefix of its level labels.
struct SessionSpan {
  int64_t Key = 0;  // days since 1970-01-01
  int32_t FirstIndex = 0;
  int32_t LastIndex = 0;
  std::string Label;
  bool operator==(const SessionSpan&) const = default;
};

std::string ToString(const SessionSpan& span);

// The RTH window of a settings record in its zone, for one computation.
class SessionClock {
 public:
  explicit SessionClock(const ZiroduvaSettings& settings);

  const QTimeZone& Zone() const { return converter_.Zone(); }
  TimeSpan Start() const { return start_; }
  TimeSpan End() const { return end_; }
  // Local milliseconds since the local epoch of Unix seconds rounded to the millisecond.
  int64_t LocalTime(double timestamp) { return converter_.LocalMillis(timestamp); }
  // The RTH date of the session the time belongs to; none outside RTH.
  std::optional<int64_t> KeyOf(double timestamp);

 private:
  ZoneConverter converter_;
  TimeSpan start_;
  TimeSpan end_;
};

// Session clock helpers shared by every indicator with a session setting, and the session levels.
class Ziroduva {
 public:
  static constexpr const char* DefaultTimezone = "Europe/Madrid";
  static constexpr int LevelProjectionBars = 3;

  using Keys = std::vector<std::optional<int64_t>>;

  // The system zone of that id; "Europe/Madrid" when unknown, UTC when that is unknown too.
  // A fallback is logged once per zone id.
  static QTimeZone ZoneInfo(std::string_view id);
  // A converter for the zone ZoneInfo gives, resolved once per id.
  static ZoneConverter Converter(std::string_view id);
  // The text read exactly as "HH:mm"; the fallback when absent or unreadable.
  static TimeSpan TimeOfDay(const std::optional<std::string>& text, TimeSpan fallback);

  // The Monday on or before the day.
  static int64_t WeeklyKey(int64_t day);
  // Each candle outside RTH gets the key of the nearest RTH candle after it.
  static Keys OvernightKeys(const Keys& rth_keys);
  // The newest `count` sessions (at least one), newest first, skipping the newest candle's own.
  static std::vector<SessionSpan> FindSessions(const Keys& keys, int32_t count,
                                               std::string_view latest_label,
                                               const std::function<std::string(int64_t)>& label_of);
  static std::string DailyLabel(int64_t day);      // "ddMM"
  static std::string WeeklyLabel(int64_t monday);  // "W" + "ddMM"
  static std::string OvernightLabel(int64_t day);  // "ON " + "ddMM"
  static std::string LevelLabel(std::string_view session_label, std::string_view suffix);

  // The levels of the earlier sessions and the nearest unswept pivots over the whole list, the
  // forming candle included.
  static OverlayPtr Compute(std::span<const FootprintCandle> candles, double tick_size,
                            double bar_seconds, const ZiroduvaSettings& settings);
};

}  // namespace vc::core
