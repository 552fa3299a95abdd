#pragma once

#include <QTimeZone>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vc::core {

// When a contract trades, read from the two texts of its IB contract details: the hours
// ("20240612:1700-20240613:1600;20240615:CLOSED;...") and the time zone they are written in.
// Both come from the broker, so every piece that does not read cleanly is left out: a session
// that cannot be read is dropped alone, and a zone the system does not know gives nothing.
// Immutable; safe to share between threads.
class TradingSessions {
 public:
  // One trading interval in Unix seconds; Start < End.
  struct Session {
    int64_t Start = 0;
    int64_t End = 0;

    bool operator==(const Session&) const = default;
  };

  // The sessions of the hours text in the zone, in text order; none for blank hours (the zone is
  // then not looked at), an unknown zone, or a text without one readable session. A session
  // written without an end date ends on its start date, so one of them that runs past midnight
  // is dropped.
  static std::optional<TradingSessions> Parse(std::string_view hours, std::string_view zone);
  // A date "yyyyMMdd" and a time "HHmm" on the zone's wall clock as Unix seconds; none for a
  // text of another form, a day or time that does not exist, or a wall time inside the gap of a
  // change to summer time.
  static std::optional<int64_t> ToUtc(std::string_view date, std::string_view time,
                                      const QTimeZone& zone);
  // The zone a broker's zone text names: the whole text, the part before a "(", the part
  // inside the parentheses, and then the zones the abbreviation table gives for those, each
  // tried in turn; the first one the system's time-zone database has wins.
  static std::optional<QTimeZone> FindZone(std::string_view text);

  // Whether some session has Start <= instant < End.
  bool IsOpen(int64_t instant) const;
  const std::vector<Session>& Sessions() const { return sessions_; }
  // The identifier of the zone the hours were read in, as the system names it.
  const std::string& ZoneName() const { return zone_name_; }

  bool operator==(const TradingSessions&) const = default;

 private:
  TradingSessions(std::vector<Session> sessions, std::string zone_name)
      : sessions_(std::move(sessions)), zone_name_(std::move(zone_name)) {}

  std::vector<Session> sessions_;
  std::string zone_name_;
};

}  // namespace vc::core
