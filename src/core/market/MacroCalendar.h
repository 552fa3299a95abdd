#pragma once

#include <QDate>
#include <QTimeZone>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/market/MacroEvent.h"
#include "core/util/Json.h"

namespace vc::core {

// What an event means for stock indices. Sign is +1 when a higher figure is bullish, -1 when it
// is bearish and 0 when the event has no known direction.
struct MacroExplanation {
  std::string Text;
  bool IsDirectional = false;
  int Sign = 0;

  bool operator==(const MacroExplanation&) const = default;
};

std::string ToString(const MacroExplanation& explanation);

// One row of the built-in knowledge: the first row with a keyword contained in an event's
// lower-cased title explains the event.
struct MacroKnowledgeRow {
  std::vector<std::string_view> Keywords;  // lower case
  std::string_view Text;
  bool IsDirectional = false;
  int Sign = 0;
};

// The weekly economic calendar without windows or network: reading of the downloaded feed, the
// panel's filters and selection, and what each event means. Pure functions, any thread.
class MacroCalendar {
 public:
  // The weekly calendar feed the program downloads: the build setting
  // VC_MACRO_CALENDAR_FEED_URL, an https address.
  static std::string_view FeedUrl();
  static constexpr std::string_view UnitedStatesCurrency = "USD";
  // Events of other currencies are dropped when parsing.
  static constexpr std::string_view RelevantCurrencies[] = {"USD", "EUR"};
  // The number of upcoming events the left panel lists.
  static constexpr int PanelMaximumRows = 12;
  // An optional sign followed by digits, commas and points at the start of a figure text.
  static constexpr std::string_view LeadingNumber = R"(^[+-]?[\d,.]+)";
  static constexpr std::string_view BullishColor = "#3fb950";
  static constexpr std::string_view BearishColor = "#f85149";
  static constexpr std::string_view MissingFigure = "—";

  // The events of the feed's JSON array, sorted by time (equal times keep the feed's order).
  // Elements that are not objects, of another currency or without a readable "date" are
  // dropped; a root that is not an array gives none. Throws JsonError for text that is not
  // JSON.
  static std::vector<MacroEvent> Parse(std::string_view text);
  // The events of high impact only and/or of the United States only, in their order.
  static std::vector<MacroEvent> Filter(const std::vector<MacroEvent>& events,
                                        bool high_impact_only, bool united_states_only);
  // The upcoming events (at or after now), at most `count`; with include_earlier_today, the
  // events of now's calendar day in the zone that already passed come first, all of them.
  static std::vector<MacroEvent> UpcomingOrEarlierToday(const std::vector<MacroEvent>& events,
                                                        double now, bool include_earlier_today,
                                                        const QTimeZone& zone, int count);
  // The calendar date of an instant (Unix seconds, kept to whole milliseconds) in the zone.
  static QDate LocalDate(double seconds, const QTimeZone& zone);
  // The same instant as a date and time in the zone.
  static QDateTime LocalTime(double seconds, const QTimeZone& zone);
  // The number a figure text starts with, scaled by a K, M or B suffix ("180K", "-0.2%",
  // "1,234.5"); none when the text does not start with a readable number.
  static std::optional<double> ParseNumeric(std::string_view text);
  static MacroExplanation Explain(const MacroEvent& event);
  // Green when the forecast against the previous figure is bullish, red when bearish; none for
  // an event without direction, unreadable figures or equal figures.
  static std::optional<std::string_view> ResultColor(const MacroEvent& event);
  // The forecast and the previous figure joined by " / ", each "—" when missing; "—" alone
  // when both are.
  static std::string ForecastText(const MacroEvent& event);
  // The string value of an object's property; empty for any other kind or a missing property.
  static std::string Text(const Json& element, std::string_view name);

  static const std::vector<MacroKnowledgeRow>& Knowledge();
  // The explanation of an impact class when no knowledge row matches; the Low text for an
  // impact without one.
  static std::string_view GenericExplanation(std::string_view impact);
};

}  // namespace vc::core
