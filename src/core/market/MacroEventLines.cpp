/*
 * Places calendar events on a chart and finds the one under the pointer. Layout gives each visible
 * event an x and a label, and EventAt searches those lines, so they must be laid out again when
 * the projection or width changes. TooltipOf describes an event in full.
 */
#include "core/market/MacroEventLines.h"

#include <QLocale>
#include <cmath>

#include "core/market/MacroCalendar.h"
#include "core/util/RecordText.h"

namespace vc::core {
namespace {

std::string OrMissing(const std::string& figure) {
  return figure.empty() ? std::string(MacroCalendar::MissingFigure) : figure;
}

// VisibleTime reads the first and last visible candles: a layout without them has no times.
bool HasVisibleCandles(const OverlayProjection& projection) {
  const FootprintLayout& layout = projection.Layout();
  // EndIndex is exclusive: it may equal the candle count, while an empty range is refused.
  return layout.StartIndex >= 0 && layout.StartIndex < layout.EndIndex &&
         layout.EndIndex <= projection.Candles().Count();
}

}  // namespace

std::string ToString(const MacroLine& line) {
  return RecordText("MacroLine")
      .Field("X", line.X)
      .Raw("Event", ToString(line.Event))
      .Field("Label", line.Label)
      .Str();
}

std::vector<MacroLine> MacroEventLines::Layout(const std::vector<MacroEvent>& events,
                                               const OverlayProjection& projection, double width,
                                               const std::optional<QTimeZone>& zone) {
  std::vector<MacroLine> lines;
  if (events.empty() || !HasVisibleCandles(projection)) return lines;
  const QTimeZone label_zone = zone.value_or(QTimeZone::systemTimeZone());
  const TimeRange visible = projection.VisibleTime();
  for (const MacroEvent& event : events) {
    // Both range tests are written as a negated "inside", so a NaN time or x is dropped as well.
    if (!(event.Time >= visible.Start && event.Time <= visible.End)) continue;
    const double x = projection.XOfTime(event.Time);
    if (!(x >= 0 && x <= width)) continue;
    lines.push_back({x, event, LabelOf(event, label_zone)});
  }
  return lines;
}

std::optional<MacroEvent> MacroEventLines::EventAt(const std::vector<MacroLine>& lines, double x,
                                                   double y) {
  if (y > LabelBandHeight) return std::nullopt;
  for (const MacroLine& line : lines) {
    // The first line in reach wins, not the nearest: with lines at 100 and 106, a pointer at 104
    // hits the one at 100.
    if (std::abs(line.X - x) <= HitWidth) return line.Event;
  }
  return std::nullopt;
}

std::string MacroEventLines::LabelOf(const MacroEvent& event, const QTimeZone& zone) {
  const QDateTime time = MacroCalendar::LocalTime(event.Time, zone);
  // The C locale keeps the label the same whatever the computer's language settings.
  return event.Currency + " " + QLocale::c().toString(time, u"HH:mm").toStdString();
}

std::string MacroEventLines::TooltipOf(const MacroEvent& event, const QTimeZone& zone) {
  const QDateTime time = MacroCalendar::LocalTime(event.Time, zone);
  // The locale is fixed to Spanish so that the weekday matches the tooltip's Spanish words.
  const QLocale spanish(QLocale::Spanish, QLocale::Spain);
  return event.Currency + " · " + event.Impact + "\n" + event.Title + "\n" +
         spanish.toString(time, u"ddd dd/MM HH:mm").toStdString() +
         "\nPrevisión: " + OrMissing(event.Forecast) + " · Anterior: " + OrMissing(event.Previous);
}

}  // namespace vc::core
