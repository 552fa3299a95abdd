#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/drawings/DrawingKind.h"
#include "core/drawings/DrawingPoint.h"
#include "core/drawings/DrawingStyle.h"

namespace vc::core {

struct Drawing;
// Drawings are shared immutable values; the selected drawing of a frame and the line alarms
// recognise a drawing by the identity of this pointer.
using DrawingPtr = std::shared_ptr<const Drawing>;

// One user drawing of a chart, in chart coordinates. Nothing mutates a drawing: every edit makes
// a new one (WithPoints, DrawingEdits::Apply).
struct Drawing {
  DrawingKind Kind = DrawingKind::HorizontalLine;
  // As many points as the kind takes; the preview of a drawing being placed may have fewer.
  // Never null.
  DrawingPointList Points = NoPoints();
  DrawingStyle Style;
  bool Alarm = true;        // a price alarm is armed
  bool AlarmFired = false;  // fired; quiet until re-armed
  std::string Text;         // shown on the drawing; at most 60 characters after an edit
  bool Locked = false;      // no handles, and the chart control does not move it

  bool SupportsText() const;
  bool SupportsAlarm() const;

  // The price of the alarm line at a time: the price of a horizontal line or ray, the price on
  // the infinite line through a trend line's two points (point 0's price when both share one
  // time); none for other kinds or without points.
  std::optional<double> AlarmPrice(double time) const;
  // How far a price is from the drawing: 0 inside a rectangle's price band and the distance to
  // the nearer edge outside it, else the distance to AlarmPrice(time); none without either.
  std::optional<double> AlarmDistance(double price, double time) const;
  // A copy with the points normalised for the kind and the alarm re-armed (AlarmFired false).
  DrawingPtr WithPoints(const DrawingPointList& points) const;

  // The shared empty point list.
  static const DrawingPointList& NoPoints();

  // Points compare by identity of the list, the rest by value.
  bool operator==(const Drawing& other) const;
};

std::string ToString(const Drawing& drawing);

}  // namespace vc::core
