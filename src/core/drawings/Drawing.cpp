/*
 * Works out alarm prices and distances from a drawing's points, makes copies with new points,
 * compares drawings and writes them as text. DrawingKinds decides what a kind supports and how its
 * points are normalised. AlarmDistance handles rectangles itself and falls back on AlarmPrice for
 * the rest.
 */
#include "core/drawings/Drawing.h"

#include <algorithm>
#include <cmath>

#include "core/drawings/DrawingKinds.h"
#include "core/util/RecordText.h"

namespace vc::core {

bool Drawing::SupportsText() const { return DrawingKinds::SupportsText(Kind); }

bool Drawing::SupportsAlarm() const { return DrawingKinds::SupportsAlarm(Kind); }

std::optional<double> Drawing::AlarmPrice(double time) const {
  const std::vector<DrawingPoint>& p = *Points;
  if (p.empty()) return std::nullopt;
  switch (Kind) {
    case DrawingKind::HorizontalLine:
    case DrawingKind::HorizontalRay:
      return p[0].Price;
    case DrawingKind::TrendLine:
      // Equal times would make the division below divide by zero.
      if (p.size() < 2 || p[1].Time == p[0].Time) return p[0].Price;
      // Not limited to the span between the points: (0, 100) and (10, 110) give 120 at time 20.
      return p[0].Price + (p[1].Price - p[0].Price) * (time - p[0].Time) / (p[1].Time - p[0].Time);
    default:
      return std::nullopt;
  }
}

std::optional<double> Drawing::AlarmDistance(double price, double time) const {
  const std::vector<DrawingPoint>& p = *Points;
  if (Kind == DrawingKind::Rectangle && p.size() >= 2) {
    const double low = std::min(p[0].Price, p[1].Price);
    const double high = std::max(p[0].Price, p[1].Price);
    // At most one of the differences is positive: for a band from 10 to 20, price 25 gives max(0,
    // -15, 5) = 5.
    return std::max({0.0, low - price, price - high});
  }
  const std::optional<double> line = AlarmPrice(time);
  if (!line) return std::nullopt;
  return std::fabs(price - *line);
}

DrawingPtr Drawing::WithPoints(const DrawingPointList& points) const {
  auto copy = std::make_shared<Drawing>(*this);
  copy->Points = DrawingKinds::Normalize(Kind, points ? points : NoPoints());
  copy->AlarmFired = false;
  return copy;
}

// The list is built once, on first use, so drawings that default to it share one pointer and their
// Points compare equal.
const DrawingPointList& Drawing::NoPoints() {
  static const DrawingPointList empty = MakePointList({});
  return empty;
}

bool Drawing::operator==(const Drawing& other) const {
  return Kind == other.Kind && Points == other.Points && Style == other.Style &&
         Alarm == other.Alarm && AlarmFired == other.AlarmFired && Text == other.Text &&
         Locked == other.Locked;
}

std::string ToString(const Drawing& drawing) {
  std::string points = "[";
  for (const DrawingPoint& point : *drawing.Points) {
    // The opening bracket alone has size 1, so the separator appears from the second point on.
    if (points.size() > 1) points += ", ";
    points += ToString(point);
  }
  points += "]";
  return RecordText("Drawing")
      .Field("Kind", ToString(drawing.Kind))
      .Field("Points", points)
      .Field("Style", ToString(drawing.Style))
      .Field("Alarm", drawing.Alarm)
      .Field("AlarmFired", drawing.AlarmFired)
      .Field("Text", drawing.Text)
      .Field("Locked", drawing.Locked)
      .Field("SupportsText", drawing.SupportsText())
      .Field("SupportsAlarm", drawing.SupportsAlarm())
      .Str();
}

}  // namespace vc::core
