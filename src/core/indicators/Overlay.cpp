/*
 * Implements comparison, the shared empty overlay and the builder for the parts an indicator
 * draws. Doubles go through SameDouble and optional ones through SameOptionalDouble, not through
 * plain ==. Overlay's defaulted comparison goes through its lists element by element and so ends
 * in the operators here, which makes the order of parts count.
 */
#include "core/indicators/Overlay.h"

#include <algorithm>

#include "core/util/Rounding.h"

namespace vc::core {

// The fields are listed by hand, here and in the operators below. A new field must be added to its
// operator, or overlays that differ just in that field compare as equal.
bool Segment::operator==(const Segment& other) const {
  return SameDouble(StartTime, other.StartTime) && SameDouble(StartPrice, other.StartPrice) &&
         SameDouble(EndTime, other.EndTime) && SameDouble(EndPrice, other.EndPrice) &&
         Color == other.Color && SameDouble(Width, other.Width) && Dashed == other.Dashed &&
         Label == other.Label;
}

bool Marker::operator==(const Marker& other) const {
  return SameDouble(Time, other.Time) && SameDouble(Price, other.Price) && Kind == other.Kind &&
         Color == other.Color && Text == other.Text && Direction == other.Direction &&
         SameDouble(Size, other.Size) && SameDouble(OffsetY, other.OffsetY) &&
         SameDouble(MinColumnPitch, other.MinColumnPitch);
}

bool Zone::operator==(const Zone& other) const {
  return SameDouble(StartTime, other.StartTime) && SameOptionalDouble(EndTime, other.EndTime) &&
         SameDouble(Bottom, other.Bottom) && SameDouble(Top, other.Top) &&
         FillColor == other.FillColor && BorderColor == other.BorderColor && Label == other.Label;
}

bool Histogram::operator==(const Histogram& other) const {
  // The four-iterator std::equal returns false when the bar counts differ. The map iterates by
  // ascending tick, so equal profiles line up pair by pair whatever their insertion order.
  return SameDouble(StartTime, other.StartTime) && SameDouble(EndTime, other.EndTime) &&
         std::equal(Bars.begin(), Bars.end(), other.Bars.begin(), other.Bars.end(),
                    [](const auto& a, const auto& b) {
                      return a.first == b.first && SameDouble(a.second, b.second);
                    }) &&
         ValTicks == other.ValTicks && VahTicks == other.VahTicks;
}

bool PanelBar::operator==(const PanelBar& other) const {
  return SameDouble(Time, other.Time) && SameDouble(Value, other.Value) && Color == other.Color &&
         Emphasized == other.Emphasized;
}

bool PanelPoint::operator==(const PanelPoint& other) const {
  return SameDouble(Time, other.Time) && SameDouble(Value, other.Value);
}

bool PanelSeries::operator==(const PanelSeries& other) const {
  // Points can use the vector's == because PanelPoint's own operator applies SameDouble.
  return Name == other.Name && Color == other.Color && Points == other.Points &&
         SameDouble(Width, other.Width) && IsHistogram == other.IsHistogram &&
         NegativeColor == other.NegativeColor;
}

bool OscillatorPanel::operator==(const OscillatorPanel& other) const {
  return Title == other.Title && SameOptionalDouble(Minimum, other.Minimum) &&
         SameOptionalDouble(Maximum, other.Maximum) &&
         std::equal(Guides.begin(), Guides.end(), other.Guides.begin(), other.Guides.end(),
                    SameDouble) &&
         Series == other.Series;
}

// Takes the lists by value and moves them in, so a caller that passes temporaries or moved lists
// pays for no element copies.
Overlay::Overlay(std::vector<Segment> segments, std::vector<Marker> markers,
                 std::vector<Zone> zones, std::vector<Histogram> histograms,
                 std::vector<PanelBar> panel_bars, std::vector<OscillatorPanel> panels)
    : Segments(std::move(segments)),
      Markers(std::move(markers)),
      Zones(std::move(zones)),
      Histograms(std::move(histograms)),
      PanelBars(std::move(panel_bars)),
      Panels(std::move(panels)) {}

const OverlayPtr& Overlay::Empty() {
  // Created on the first call and kept for the life of the program; the language makes this
  // initialisation happen once even with concurrent callers. The overlay is const, so sharing it
  // needs no lock.
  static const OverlayPtr empty = std::make_shared<const Overlay>();
  return empty;
}

// The Add overloads append to the list of their part type and return the builder for chaining.
// Order is kept within a type, but not between types: a Zone added before a Segment leaves no
// trace of that.
OverlayBuilder& OverlayBuilder::Add(Segment part) {
  overlay_.Segments.push_back(std::move(part));
  return *this;
}
OverlayBuilder& OverlayBuilder::Add(Marker part) {
  overlay_.Markers.push_back(std::move(part));
  return *this;
}
OverlayBuilder& OverlayBuilder::Add(Zone part) {
  overlay_.Zones.push_back(std::move(part));
  return *this;
}
OverlayBuilder& OverlayBuilder::Add(Histogram part) {
  overlay_.Histograms.push_back(std::move(part));
  return *this;
}
OverlayBuilder& OverlayBuilder::Add(PanelBar part) {
  overlay_.PanelBars.push_back(std::move(part));
  return *this;
}
OverlayBuilder& OverlayBuilder::Add(OscillatorPanel part) {
  overlay_.Panels.push_back(std::move(part));
  return *this;
}

// Moves the collected parts out instead of copying them, so a builder is meant for one Build. With
// nothing added it still allocates a new overlay that is empty, not the shared Empty() instance.
OverlayPtr OverlayBuilder::Build() { return std::make_shared<const Overlay>(std::move(overlay_)); }

}  // namespace vc::core
