#pragma once

#include <QTimeZone>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/OverlayProjection.h"
#include "core/market/MacroEvent.h"

namespace vc::core {

// One calendar event placed on a chart: the x of its time and the label drawn at the top.
struct MacroLine {
  double X = 0;
  MacroEvent Event;
  std::string Label;

  bool operator==(const MacroLine&) const = default;
};

std::string ToString(const MacroLine& line);

// Where calendar events stand on a chart's time axis, which one is under the pointer and what
// its tooltip says. Pure functions, any thread (the renderer lays out while drawing).
class MacroEventLines {
 public:
  // Pixels from the top of the chart in which markers react to the pointer.
  static constexpr double LabelBandHeight = 18;
  // Pixels on either side of a marker line that still hit it.
  static constexpr double HitWidth = 4;

  // The events whose time lies in the projection's visible time (both ends included) and whose
  // x lies within 0..width, in order. Without a zone the labels use the computer's local zone.
  static std::vector<MacroLine> Layout(const std::vector<MacroEvent>& events,
                                       const OverlayProjection& projection, double width,
                                       const std::optional<QTimeZone>& zone = std::nullopt);
  // The event of the first line within HitWidth of x, when y lies in the label band.
  static std::optional<MacroEvent> EventAt(const std::vector<MacroLine>& lines, double x, double y);
  // The currency and the time in the zone: "USD 14:30".
  static std::string LabelOf(const MacroEvent& event, const QTimeZone& zone);
  // Currency and impact, title, Spanish weekday with date and time, forecast and previous
  // figure, one per line.
  static std::string TooltipOf(const MacroEvent& event, const QTimeZone& zone);
};

}  // namespace vc::core
