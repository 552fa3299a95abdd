/*
 * Sorts candles into sessions by an integer day key, counted in days from 1970-01-01.
 * SessionClock::KeyOf turns a timestamp into the local day its RTH session began, or nothing
 * outside the session. WeeklyKey and OvernightKeys derive week and overnight keys from those, and
 * FindSessions groups a key list into index spans, newest first, named through the label
 * functions.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "core/indicators/Ziroduva.h"
#include "core/util/RecordText.h"

namespace vc::core {
namespace {

const TimeSpan kDefaultStart = HoursMinutes(15, 30);
const TimeSpan kDefaultEnd = HoursMinutes(22, 15);

int64_t Millis(TimeSpan span) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

}  // namespace

std::string ToString(const SessionSpan& span) {
  return RecordText("SessionSpan")
      .Field("Key", ZoneConverter::DateText(span.Key))
      .Field("FirstIndex", span.FirstIndex)
      .Field("LastIndex", span.LastIndex)
      .Field("Label", span.Label)
      .Str();
}

SessionClock::SessionClock(const ZiroduvaSettings& settings)
    : converter_(Ziroduva::Converter(settings.Timezone.value_or(""))),
      start_(Ziroduva::TimeOfDay(settings.RthStart, kDefaultStart)),
      end_(Ziroduva::TimeOfDay(settings.RthEnd, kDefaultEnd)) {}

// Both ends are inclusive. If start is later than end, the session crosses midnight: with 22:00 to
// 05:00, 23:00 on day 100 and 03:00 on day 101 both give key 100.
std::optional<int64_t> SessionClock::KeyOf(double timestamp) {
  const int64_t local = LocalTime(timestamp);
  const int64_t day = ZoneConverter::DayOf(local);
  const int64_t t = ZoneConverter::TimeOfDayMillis(local);
  const int64_t start = Millis(start_), end = Millis(end_);
  if (start <= end) {
    if (start <= t && t <= end) return day;
    return std::nullopt;
  }
  if (t >= start) return day;
  if (t <= end) return day - 1;  // the session began the day before
  return std::nullopt;
}

int64_t Ziroduva::WeeklyKey(int64_t day) {
  // The second modulo keeps the result within 0 to 6 for days before 1970: day -4, a Sunday, gives
  // 6 and so the Monday -10.
  const int64_t since_monday = ((day + 3) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
  return day - since_monday;
}

Ziroduva::Keys Ziroduva::OvernightKeys(const Keys& rth_keys) {
  Keys keys(rth_keys.size());
  std::optional<int64_t> next_rth;
  // Walking backwards lets each entry outside RTH take the key of the RTH session that follows it.
  // Entries after the last RTH one stay empty: {-, 5, -, 6, -} becomes {5, -, 6, -, -}.
  for (size_t i = rth_keys.size(); i-- > 0;) {
    if (rth_keys[i]) {
      next_rth = rth_keys[i];
    } else {
      keys[i] = next_rth;
    }
  }
  return keys;
}

std::vector<SessionSpan> Ziroduva::FindSessions(
    const Keys& keys, int32_t count, std::string_view latest_label,
    const std::function<std::string(int64_t)>& label_of) {
  std::vector<SessionSpan> spans;
  if (keys.empty()) return spans;
  const size_t wanted = static_cast<size_t>(std::max(count, 1));
  // The session that the final entry belongs to is left out. If that entry has no key, nothing is
  // left out and the newest session counts too.
  const std::optional<int64_t> last_key = keys.back();
  std::map<int64_t, size_t> position;  // key to its place in spans
  for (size_t i = keys.size(); i-- > 0;) {
    const std::optional<int64_t>& key = keys[i];
    if (!key || key == last_key) continue;
    auto found = position.find(*key);
    if (found == position.end()) {
      // A full list skips new keys but does not end the scan, because older entries may still
      // extend the spans already found.
      if (spans.size() == wanted) continue;
      found = position.emplace(*key, spans.size()).first;
      // The label is chosen before the push, so only the newest span gets latest_label.
      spans.push_back({*key, static_cast<int32_t>(i), static_cast<int32_t>(i),
                       spans.empty() ? std::string(latest_label) : label_of(*key)});
    }
    // Indexes fall during the scan, so LastIndex stays as first set and FirstIndex ends at the
    // session's earliest entry.
    spans[found->second].FirstIndex = static_cast<int32_t>(i);
  }
  return spans;
}

std::string Ziroduva::DailyLabel(int64_t day) {
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
  char text[8];
  // Day before month: 5 March reads "0503".
  std::snprintf(text, sizeof text, "%02u%02u", static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()));
  return text;
}

std::string Ziroduva::WeeklyLabel(int64_t monday) { return "W" + DailyLabel(monday); }

std::string Ziroduva::OvernightLabel(int64_t day) { return "ON " + DailyLabel(day); }

std::string Ziroduva::LevelLabel(std::string_view session_label, std::string_view suffix) {
  // Short session names join directly, "Y" and "POC" to "YPOC"; others take a space, "0503 POC".
  const bool compact = session_label == "Y" || session_label == "W" || session_label == "ON";
  std::string label(session_label);
  if (!compact) label += ' ';
  return label + std::string(suffix);
}

}  // namespace vc::core
