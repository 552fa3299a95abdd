/*
 * Turns the downloaded feed text into time-sorted events, narrows them for display and judges what
 * each means for stock indices. Parse builds the events; Filter and UpcomingOrEarlierToday copy
 * the ones to show. Explain finds a direction from the title, and ResultColor combines it with the
 * two figures that ParseNumeric reads. No state is kept between calls, but UpcomingOrEarlierToday
 * needs the time order Parse gives, or its limited count would not pick the nearest events.
 */
#include "core/market/MacroCalendar.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/app/BuildStamp.h"
#include "core/market/MacroImpact.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"
#include "core/util/Utf8.h"

namespace vc::core {
namespace {

bool IsRelevantCurrency(std::string_view currency) {
  // The comparison is exact, so "usd" does not pass.
  return std::ranges::find(MacroCalendar::RelevantCurrencies, currency) !=
         std::end(MacroCalendar::RelevantCurrencies);
}

// A date and time with offset (2026-12-18T08:30:00-05:00); without an offset it is this
// computer's local time.
std::optional<double> ParseTime(std::string_view text) {
  const QString trimmed = QString::fromStdString(TrimWhiteSpace(text));
  if (trimmed.isEmpty()) return std::nullopt;
  const QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
  if (!time.isValid()) return std::nullopt;
  return static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0;
}

// The digits, points and sign of a figure as a double; none unless the whole text reads.
std::optional<double> ReadDecimal(std::string digits) {
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    // from_chars refuses a leading plus, so the sign is taken off here and applied to the result.
    digits.erase(0, 1);
  }
  double value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  // Stopping before the end refuses a text such as "1.2.3", where 1.2 is read and ".3" is left
  // over.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

std::string ToString(const MacroExplanation& explanation) {
  return RecordText("MacroExplanation")
      .Field("Text", explanation.Text)
      .Field("IsDirectional", explanation.IsDirectional)
      .Field("Sign", explanation.Sign)
      .Str();
}

std::string_view MacroCalendar::FeedUrl() { return VC_MACRO_CALENDAR_FEED_URL; }

std::string MacroCalendar::Text(const Json& element, std::string_view name) {
  const Json* value = FindMember(element, name);
  if (value == nullptr) return {};
  return TryString(*value).value_or(std::string());
}

std::vector<MacroEvent> MacroCalendar::Parse(std::string_view text) {
  // Numbers are never read from the feed: one too large for a double must not refuse it all.
  const Json root = ParseJson(text, JsonOverflow::AsNull);
  std::vector<MacroEvent> events;
  if (!root.is_array()) return events;
  for (const Json& element : root) {
    if (!element.is_object()) continue;
    std::string currency = Text(element, "country");
    // A missing or non-string country arrives as an empty text and is dropped here too.
    if (!IsRelevantCurrency(currency)) continue;
    const std::optional<double> time = ParseTime(Text(element, "date"));
    if (!time) continue;
    std::string impact = Text(element, "impact");
    // Without an impact the event counts as Low, so the high-impact filter leaves it out.
    if (impact.empty()) impact = MacroImpact::Low;
    events.push_back({.Title = Text(element, "title"),
                      .Currency = std::move(currency),
                      .Time = *time,
                      .Impact = std::move(impact),
                      .Forecast = Text(element, "forecast"),
                      .Previous = Text(element, "previous")});
  }
  std::ranges::stable_sort(events, {}, &MacroEvent::Time);
  return events;
}

std::vector<MacroEvent> MacroCalendar::Filter(const std::vector<MacroEvent>& events,
                                              bool high_impact_only, bool united_states_only) {
  std::vector<MacroEvent> kept;
  for (const MacroEvent& event : events) {
    // A flag that is off lets everything through; with both on, an event must pass both tests.
    if (high_impact_only && event.Impact != MacroImpact::High) continue;
    if (united_states_only && event.Currency != UnitedStatesCurrency) continue;
    kept.push_back(event);
  }
  return kept;
}

QDateTime MacroCalendar::LocalTime(double seconds, const QTimeZone& zone) {
  // Part of a millisecond is cut toward zero. The saturating step matters because converting an
  // out-of-range double straight to an integer is undefined.
  return QDateTime::fromMSecsSinceEpoch(SaturatingToInt64(std::trunc(seconds * 1000.0)), zone);
}

QDate MacroCalendar::LocalDate(double seconds, const QTimeZone& zone) {
  return LocalTime(seconds, zone).date();
}

std::vector<MacroEvent> MacroCalendar::UpcomingOrEarlierToday(const std::vector<MacroEvent>& events,
                                                              double now,
                                                              bool include_earlier_today,
                                                              const QTimeZone& zone, int count) {
  std::vector<MacroEvent> listed;
  if (include_earlier_today) {
    const QDate today = LocalDate(now, zone);
    for (const MacroEvent& event : events) {
      // The strict comparison leaves an event exactly at now to the loop below, so none is listed
      // twice.
      if (event.Time < now && LocalDate(event.Time, zone) == today) listed.push_back(event);
    }
  }
  int upcoming = 0;
  for (const MacroEvent& event : events) {
    // Only upcoming events use up the count. With count 2, now 100 and events at 90 (same day),
    // 100, 110 and 120, the result is 90, 100 and 110. A count of 0 or less gives no upcoming
    // events.
    if (upcoming >= count) break;
    if (event.Time >= now) {
      listed.push_back(event);
      ++upcoming;
    }
  }
  return listed;
}

std::optional<double> MacroCalendar::ParseNumeric(std::string_view text) {
  const QString trimmed = QString::fromStdString(TrimWhiteSpace(text));
  // \d as any decimal digit, as the feed's figures may carry: the number reader below then
  // refuses the ones that are not ASCII.
  const QRegularExpression leading(QString::fromUtf8(LeadingNumber.data(), LeadingNumber.size()),
                                   QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch match = leading.match(trimmed);
  if (!match.hasMatch()) return std::nullopt;
  // Commas are dropped as grouping marks and never read as a decimal sign: "1,234.5K" gives 1234.5
  // here and 1234500 after the suffix.
  std::optional<double> value = ReadDecimal(match.captured().remove(u',').toStdString());
  if (!value) return std::nullopt;
  // The first letter after the number decides the scale, in either case and after optional spaces.
  // Anything else, such as "%", leaves the number as it is, so "-0.2%" gives -0.2.
  const std::string suffix =
      ToUpperInvariant(TrimWhiteSpace(trimmed.mid(match.capturedEnd()).toStdString()));
  if (suffix.starts_with('K')) return *value * 1e3;
  if (suffix.starts_with('M')) return *value * 1e6;
  if (suffix.starts_with('B')) return *value * 1e9;
  return value;
}

MacroExplanation MacroCalendar::Explain(const MacroEvent& event) {
  const std::string title = ToLowerInvariant(event.Title);
  for (const MacroKnowledgeRow& row : Knowledge()) {
    for (std::string_view keyword : row.Keywords) {
      // This is a plain substring search, so a keyword also matches inside a longer word. An
      // earlier row hides later ones that match the same title, which makes the order of
      // Knowledge() significant.
      if (title.find(keyword) != std::string::npos) {
        return {std::string(row.Text), row.IsDirectional, row.Sign};
      }
    }
  }
  // The fallback has no direction, so ResultColor gives no colour for a title that no row matches.
  return {std::string(GenericExplanation(event.Impact)), false, 0};
}

std::optional<std::string_view> MacroCalendar::ResultColor(const MacroEvent& event) {
  const MacroExplanation explanation = Explain(event);
  if (!explanation.IsDirectional) return std::nullopt;
  const std::optional<double> forecast = ParseNumeric(event.Forecast);
  const std::optional<double> previous = ParseNumeric(event.Previous);
  // Equal figures must leave here, because their product of 0 would fall to the bearish colour
  // below.
  if (!forecast || !previous || *forecast == *previous) return std::nullopt;
  // With Sign -1, a forecast of 200K against a previous 220K gives -1 * -20000 = 20000, which is
  // bullish.
  return explanation.Sign * (*forecast - *previous) > 0 ? BullishColor : BearishColor;
}

std::string MacroCalendar::ForecastText(const MacroEvent& event) {
  const std::string_view forecast =
      event.Forecast.empty() ? MissingFigure : std::string_view(event.Forecast);
  const std::string_view previous =
      event.Previous.empty() ? MissingFigure : std::string_view(event.Previous);
  // A figure that is itself "—" counts as missing as well. One missing figure keeps the pair, as
  // in "180K / —".
  if (forecast == MissingFigure && previous == MissingFigure) return std::string(MissingFigure);
  return std::string(forecast) + " / " + std::string(previous);
}

}  // namespace vc::core
