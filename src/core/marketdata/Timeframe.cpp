/*
 * Works out where candles begin and end, and which timeframes are offered together. Day and week
 * candles follow the exchange's session opens, found through New York local dates, while shorter
 * ones follow an epoch grid, which the longer of them cut at those opens. Session and week spans
 * are cached per thread, so a repeated time in the same span costs two comparisons. The rest picks
 * from fixed lists of timeframes and reads or writes a saved choice as comma-separated codes.
 */
#include "core/marketdata/Timeframe.h"

#include <QString>
#include <array>
#include <cmath>
#include <limits>

#include "core/util/Errors.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

constexpr std::array<const Timeframe*, 12> kAll = {
    &Timeframes::M1,  &Timeframes::M2,  &Timeframes::M3,  &Timeframes::M5,
    &Timeframes::M10, &Timeframes::M15, &Timeframes::M30, &Timeframes::H1,
    &Timeframes::H4,  &Timeframes::H8,  &Timeframes::D1,  &Timeframes::W1};

// Must stay from shortest to longest: Default and LowerTimeframe stop at the first entry that is
// long enough.
constexpr std::array<const Timeframe*, 7> kClassic = {
    &Timeframes::M1, &Timeframes::M5, &Timeframes::M15, &Timeframes::H1,
    &Timeframes::H4, &Timeframes::D1, &Timeframes::W1};

// Loaded once on first use, so a zone that was missing then stays invalid until the process
// restarts.
const QTimeZone& LoadExchangeZone() {
  static const QTimeZone zone(QByteArrayLiteral("America/New_York"));
  return zone;
}

// Session bounds around the last time asked on this thread. Trades arrive in time order, so
// nearly every call is answered without a time-zone conversion.
struct SessionBounds {
  // An empty span to begin with: no time is both at or after +infinity and before -infinity, so
  // the first call fills the cache.
  double start = std::numeric_limits<double>::infinity();
  double end = -std::numeric_limits<double>::infinity();
  bool Holds(double t) const { return t >= start && t < end; }
};

QDateTime SessionOpenOn(QDate local_date) {
  return QDateTime(local_date, QTime(Timeframe::SessionOpenHour, 0), Timeframe::ExchangeTimeZone());
}

SessionBounds SessionAround(double t) {
  const QDateTime open = Timeframe::LatestSessionOpen(t);
  SessionBounds span;
  span.start = Timeframe::SessionOpenTimestamp(open);
  // Adding a calendar day instead of 86400 seconds keeps the end on the next open when a clock
  // change makes the day 23 or 25 hours long.
  span.end = Timeframe::SessionOpenTimestamp(SessionOpenOn(open.date().addDays(1)));
  return span;
}

// The reference points into this thread's cache, which a later call for a time outside the span
// overwrites.
const SessionBounds& SessionOf(double t) {
  thread_local SessionBounds cache;
  if (!cache.Holds(t)) cache = SessionAround(t);
  return cache;
}

SessionBounds WeekAround(double t) {
  const QDate trading_date = Timeframe::LatestSessionOpen(t).date().addDays(1);
  // A session counts for the date after the one it opens on. dayOfWeek is 1 for Monday, so a
  // Wednesday goes back 2 days, and the week runs from the open on Sunday to the open on the next
  // Sunday.
  const QDate monday = trading_date.addDays(-(trading_date.dayOfWeek() - 1));
  SessionBounds span;
  span.start = Timeframe::SessionOpenTimestamp(Timeframe::SessionOpenOfTradingDate(monday));
  span.end =
      Timeframe::SessionOpenTimestamp(Timeframe::SessionOpenOfTradingDate(monday.addDays(7)));
  return span;
}

const SessionBounds& WeekOf(double t) {
  thread_local SessionBounds cache;
  if (!cache.Holds(t)) cache = WeekAround(t);
  return cache;
}

}  // namespace

const QTimeZone& Timeframe::ExchangeTimeZone() {
  const QTimeZone& zone = LoadExchangeZone();
  if (!zone.isValid()) {
    throw InvalidOperationError(*ExchangeTimeZoneProblem());
  }
  return zone;
}

std::optional<std::string> Timeframe::ExchangeTimeZoneProblem() {
  if (LoadExchangeZone().isValid()) return std::nullopt;
  return "No se encuentra la zona horaria America/New_York en el sistema: sin ella no se pueden "
         "calcular las velas. Instale los datos de zonas horarias (tzdata).";
}

Timeframe::CandleSpan Timeframe::OpenTimeSpan(double t) const {
  if (Seconds == SecondsPerDay) {
    const SessionBounds& session = SessionOf(t);
    return {session.start, session.end};
  }
  if (Seconds == 7 * SecondsPerDay) {
    const SessionBounds& week = WeekOf(t);
    return {week.start, week.end};
  }
  const double length = static_cast<double>(Seconds);
  const double floor = t - std::fmod(t, length);
  // Bars of up to 15 minutes return without a session lookup; so does a non-finite time, for which
  // no date can be found.
  if (Seconds <= 900 || !std::isfinite(t)) return {floor, floor + length};
  // Longer intraday bars follow the epoch grid, except that a session's first bar starts at the
  // session open and the last one ends at the next open.
  const SessionBounds& session = SessionOf(t);
  // If a session opens at 22:00 on a grid of 4-hour bars, the slot from 20:00 to 24:00 is split:
  // times before the open get 20:00 to 22:00, later ones 22:00 to 24:00.
  return {std::max(floor, session.start), std::min(floor + length, session.end)};
}

double Timeframe::SessionOpenTimestamp(const QDateTime& exchange_local) {
  return static_cast<double>(exchange_local.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime Timeframe::LatestSessionOpen(double t) {
  const QTimeZone& zone = ExchangeTimeZone();
  const double whole = std::floor(t);
  const QDateTime local = QDateTime::fromSecsSinceEpoch(SaturatingToInt64(whole), zone);
  QDateTime candidate = SessionOpenOn(local.date());
  // Before the day's own open, the running session is the one opened on the previous date. The
  // full t is compared, as only the date lookup needs whole seconds.
  if (t >= SessionOpenTimestamp(candidate)) return candidate;
  return SessionOpenOn(local.date().addDays(-1));
}

QDateTime Timeframe::SessionOpenOfTradingDate(QDate trading_date) {
  return SessionOpenOn(trading_date.addDays(-1));
}

std::string Timeframe::IbDuration(int days) {
  if (days > 365) {
    // 366 days give 1 Y and 730 give 2 Y, while exactly 365 stays in days.
    const double years = RoundHalfEven(static_cast<double>(days) / 365.0);
    return std::to_string(static_cast<int>(years)) + " Y";
  }
  return std::to_string(days) + " D";
}

std::string ToString(const Timeframe& tf) {
  std::string options = "[";
  for (size_t i = 0; i < tf.HistoryDaysOptions.size(); ++i) {
    if (i) options += ", ";
    options += std::to_string(tf.HistoryDaysOptions[i]);
  }
  options += "]";
  return RecordText("Timeframe")
      .Field("Code", tf.Code)
      .Field("Label", tf.Label)
      .Field("Seconds", tf.Seconds)
      .Field("IbBarSize", tf.IbBarSize)
      .Raw("HistoryDaysOptions", options)
      .Field("DefaultHistoryDays", tf.DefaultHistoryDays)
      .Field("TimeLabelFormat", tf.TimeLabelFormat)
      .Str();
}

std::span<const Timeframe* const> Timeframes::All() { return kAll; }

const Timeframe* Timeframes::ByCode(std::string_view code) {
  for (const Timeframe* tf : kAll) {
    if (tf->Code == code) return tf;
  }
  return nullptr;
}

std::span<const Timeframe* const> Timeframes::Classic() { return kClassic; }

int Timeframes::QuickHistoryDays(const Timeframe& timeframe, int requested_days) {
  const int needed = static_cast<int>(std::ceil(static_cast<double>(timeframe.Seconds) *
                                                QuickHistoryCandles / Timeframe::SecondsPerDay));
  // The upper limit is applied first, so a request of 0 or less still yields 1 day.
  return std::max(1, std::min(needed, requested_days));
}

std::string Timeframes::DescribeHistoryDays(int days) {
  if (days >= 365) {
    const int years = static_cast<int>(RoundHalfEven(static_cast<double>(days) / 365.0));
    return years == 1 ? "1 año" : std::to_string(years) + " años";
  }
  // Above 60 days, whole multiples of 30 read as months: 90 gives 3 meses, while 100 stays 100
  // días.
  if (days <= 60 || days % 30 != 0) {
    return days == 1 ? "1 día" : std::to_string(days) + " días";
  }
  return std::to_string(days / 30) + " meses";
}

int Timeframes::EffectiveHistoryDays(const Timeframe& timeframe, int days) {
  return days >= 1 && days <= 3650 ? days : timeframe.DefaultHistoryDays;
}

std::vector<const Timeframe*> QuickTimeframes::Default(const Timeframe& tf) {
  const auto classic = Timeframes::Classic();
  for (size_t i = 0; i < classic.size(); ++i) {
    if (*classic[i] == tf) {
      if (i + 1 < classic.size()) return {classic[i], classic[i + 1]};
      // The last classic timeframe has no longer neighbour, so it is paired with the shorter one;
      // the list needs at least two entries for this.
      return {classic[i - 1], classic[i]};
    }
  }
  for (const Timeframe* candidate : classic) {
    // The result points at the caller's tf, which must outlive it.
    if (candidate->Seconds > tf.Seconds) return {&tf, candidate};
  }
  return {&tf};
}

std::set<std::string> QuickTimeframes::Parse(const std::optional<std::string>& text) {
  std::set<std::string> codes;
  if (!text) return codes;
  const QStringList parts =
      QString::fromStdString(*text).split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    const std::string code = part.trimmed().toStdString();
    // Codes must match exactly, case included; unknown ones are dropped without an error, and the
    // set removes repeats.
    if (Timeframes::ByCode(code)) codes.insert(code);
  }
  return codes;
}

std::vector<const Timeframe*> QuickTimeframes::Resolve(const std::optional<std::string>& text,
                                                       const Timeframe& current) {
  const std::set<std::string> codes = Parse(text);
  if (!codes.empty()) {
    std::vector<const Timeframe*> out;
    for (const Timeframe* tf : Timeframes::All()) {
      // The current timeframe joins the saved ones even when its code was not saved.
      if (codes.count(std::string(tf->Code)) || tf->Code == current.Code) out.push_back(tf);
    }
    if (!out.empty()) return out;
  }
  return Default(current);
}

// Walking the fixed list rather than the argument writes each timeframe at most once and in one
// order, so Add may append a repeat. Null entries and timeframes outside the list are left out.
std::string QuickTimeframes::Serialize(const std::vector<const Timeframe*>& timeframes) {
  std::string out;
  for (const Timeframe* tf : Timeframes::All()) {
    for (const Timeframe* listed : timeframes) {
      if (listed && *listed == *tf) {
        if (!out.empty()) out += ",";
        out += tf->Code;
        break;
      }
    }
  }
  return out;
}

std::string QuickTimeframes::Add(const std::optional<std::string>& text, const Timeframe& current,
                                 const Timeframe& added) {
  std::vector<const Timeframe*> list = Resolve(text, current);
  list.push_back(&added);
  return Serialize(list);
}

std::string QuickTimeframes::Remove(const std::optional<std::string>& text,
                                    const Timeframe& current, const Timeframe& removed) {
  std::vector<const Timeframe*> list = Resolve(text, current);
  // If nothing is left, the next Resolve falls back to Default. Resolve also puts a removed
  // timeframe back while it is the current one.
  std::erase_if(list, [&](const Timeframe* tf) { return *tf == removed; });
  return Serialize(list);
}

std::pair<const Timeframe*, const Timeframe*> SideTimeframes::For(const Timeframe& main) {
  static constexpr std::array<const Timeframe*, 6> kLadder = {&Timeframes::M1,  &Timeframes::M5,
                                                              &Timeframes::M15, &Timeframes::H1,
                                                              &Timeframes::H4,  &Timeframes::D1};
  size_t position = 0;
  for (size_t i = 0; i < kLadder.size(); ++i) {
    if (kLadder[i]->Seconds <= main.Seconds) position = i;
  }
  const size_t last = kLadder.size() - 1;
  // Two and four rungs above the main one, capped at the top: the first rung gives the third and
  // fifth, the last rung gives itself twice.
  return {kLadder[std::min(position + 2, last)], kLadder[std::min(position + 4, last)]};
}

const Timeframe* LowerTimeframe::For(const Timeframe& tf) {
  const Timeframe* lower = nullptr;
  for (const Timeframe* candidate : Timeframes::Classic()) {
    // Stopping here relies on the ascending order; the result stays null when no classic timeframe
    // is shorter.
    if (candidate->Seconds >= tf.Seconds) break;
    lower = candidate;
  }
  return lower;
}

}  // namespace vc::core
