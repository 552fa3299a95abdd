#include "core/market/TradingSessions.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

namespace vc::core {

namespace {

// Broker abbreviations and the zone each stands for; compared ignoring case.
constexpr std::array<std::pair<const char*, const char*>, 12> kAbbreviations{{
    {"EST", "America/New_York"},
    {"EDT", "America/New_York"},
    {"CST", "America/Chicago"},
    {"CDT", "America/Chicago"},
    {"MST", "America/Denver"},
    {"PST", "America/Los_Angeles"},
    {"GMT", "Etc/GMT"},
    {"BST", "Europe/London"},
    {"CEST", "Europe/Berlin"},
    {"MET", "Europe/Berlin"},
    {"CET", "Europe/Berlin"},
    {"JST", "Asia/Tokyo"},
}};

// Where the system keeps its time-zone database.
constexpr std::array<const char*, 2> kZoneFolders{"/usr/share/zoneinfo/", "/usr/lib/zoneinfo/"};

constexpr qsizetype kMaxZoneIdLength = 64;

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Segments of letters, digits, '_', '+' and '-' joined by single slashes, as every zone
// identifier is. The text names a file of the zone database, so nothing else may reach it: no
// dot, no empty segment, no leading slash.
bool HasZoneIdForm(const QString& id) {
  if (id.isEmpty() || id.size() > kMaxZoneIdLength) return false;
  for (const QString& segment : id.split(QLatin1Char('/'))) {
    if (segment.isEmpty()) return false;
    for (QChar c : segment) {
      const char16_t u = c.unicode();
      const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                           (u >= u'0' && u <= u'9') || u == u'_' || u == u'+' || u == u'-';
      if (!allowed) return false;
    }
  }
  return true;
}

// Whether the system's time-zone database has the zone. Qt reads any unknown text as a POSIX
// rule ("FOO" becomes a zone at UTC+0), so its validity alone does not say so.
bool SystemKnows(const QString& id) {
  static const QSet<QByteArray> listed = [] {
    const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
    return QSet<QByteArray>(ids.begin(), ids.end());
  }();
  if (listed.contains(id.toLatin1())) return true;
  return std::any_of(kZoneFolders.begin(), kZoneFolders.end(), [&id](const char* folder) {
    return QFileInfo(QLatin1String(folder) + id).isFile();
  });
}

std::optional<QTimeZone> SystemZone(const QString& id) {
  if (!HasZoneIdForm(id) || !SystemKnows(id)) return std::nullopt;
  QTimeZone zone(id.toLatin1());
  if (!zone.isValid()) return std::nullopt;
  return zone;
}

std::optional<QString> AbbreviatedZone(const QString& candidate) {
  for (const auto& [abbreviation, zone] : kAbbreviations) {
    if (candidate.compare(QLatin1String(abbreviation), Qt::CaseInsensitive) == 0) {
      return QString::fromLatin1(zone);
    }
  }
  return std::nullopt;
}

// Only ASCII digits, exactly `count` of them.
bool AllDigits(std::string_view text, size_t count) {
  return text.size() == count &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Built once per thread: one pattern object is not shared between threads.
const QRegularExpression& SessionPattern() {
  thread_local const QRegularExpression pattern(
      QStringLiteral(R"((\d{8}):(\d{4})-(?:(\d{8}):)?(\d{4}))"));
  return pattern;
}

}  // namespace

std::optional<int64_t> TradingSessions::ToUtc(std::string_view date, std::string_view time,
                                              const QTimeZone& zone) {
  if (!AllDigits(date, 8) || !AllDigits(time, 4)) return std::nullopt;
  const QDate day(Number(date.substr(0, 4)), Number(date.substr(4, 2)), Number(date.substr(6, 2)));
  const QTime clock(Number(time.substr(0, 2)), Number(time.substr(2, 2)));
  if (!day.isValid() || !clock.isValid()) return std::nullopt;
  const QDateTime wall(day, clock, zone);
  // A wall time the zone skips is either refused or moved by Qt; either way it does not come
  // back unchanged.
  if (!wall.isValid() || wall.date() != day || wall.time() != clock) return std::nullopt;
  return wall.toSecsSinceEpoch();
}

std::optional<QTimeZone> TradingSessions::FindZone(std::string_view text) {
  const QString whole = ToQString(text);
  if (whole.trimmed().isEmpty()) return std::nullopt;
  QStringList candidates{whole.trimmed()};
  const qsizetype open = whole.indexOf(QLatin1Char('('));
  if (open > 0) candidates.append(whole.left(open).trimmed());
  if (open >= 0) {
    const qsizetype close = whole.indexOf(QLatin1Char(')'));
    if (close > open) candidates.append(whole.mid(open + 1, close - open - 1).trimmed());
  }
  const qsizetype named = candidates.size();
  for (qsizetype i = 0; i < named; ++i) {
    if (std::optional<QString> zone = AbbreviatedZone(candidates[i])) candidates.append(*zone);
  }
  for (const QString& candidate : candidates) {
    if (std::optional<QTimeZone> zone = SystemZone(candidate)) return zone;
  }
  return std::nullopt;
}

std::optional<TradingSessions> TradingSessions::Parse(std::string_view hours,
                                                      std::string_view zone_text) {
  const QString text = ToQString(hours);
  if (text.trimmed().isEmpty()) return std::nullopt;
  const std::optional<QTimeZone> zone = FindZone(zone_text);
  if (!zone) return std::nullopt;

  std::vector<Session> sessions;
  QRegularExpressionMatchIterator matches = SessionPattern().globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    const std::string start_date = match.captured(1).toStdString();
    const std::string end_date =
        match.hasCaptured(3) ? match.captured(3).toStdString() : start_date;
    const std::optional<int64_t> start = ToUtc(start_date, match.captured(2).toStdString(), *zone);
    const std::optional<int64_t> end = ToUtc(end_date, match.captured(4).toStdString(), *zone);
    if (!start || !end || *start >= *end) continue;
    sessions.push_back({*start, *end});
  }
  if (sessions.empty()) return std::nullopt;
  return TradingSessions(std::move(sessions), QString::fromLatin1(zone->id()).toStdString());
}

bool TradingSessions::IsOpen(int64_t instant) const {
  return std::any_of(sessions_.begin(), sessions_.end(), [instant](const Session& session) {
    return session.Start <= instant && instant < session.End;
  });
}

}  // namespace vc::core
