/*
 * Writes the drawable parts as record text, one ToString overload per type, each chaining named
 * fields onto a RecordText and closing with Str. Fields appear in the order the structs declare
 * them, and the names are string literals, so renaming a member does not change the text. Lists
 * are first turned into text by RecordValueText and then added as a single field.
 */
#include <string>

#include "core/indicators/Overlay.h"
#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const Segment& part) {
  return RecordText("Segment")
      .Field("StartTime", part.StartTime)
      .Field("StartPrice", part.StartPrice)
      .Field("EndTime", part.EndTime)
      .Field("EndPrice", part.EndPrice)
      .Field("Color", part.Color)
      .Field("Width", part.Width)
      .Field("Dashed", part.Dashed)
      .Field("Label", part.Label)
      .Str();
}

std::string ToString(const Marker& part) {
  return RecordText("Marker")
      .Field("Time", part.Time)
      .Field("Price", part.Price)
      .Field("Kind", part.Kind)
      .Field("Color", part.Color)
      .Field("Text", part.Text)
      .Field("Direction", part.Direction)
      .Field("Size", part.Size)
      .Field("OffsetY", part.OffsetY)
      .Field("MinColumnPitch", part.MinColumnPitch)
      .Str();
}

// EndTime is passed as the optional itself, not unwrapped, so a zone without an end needs no
// branch here.
std::string ToString(const Zone& part) {
  return RecordText("Zone")
      .Field("StartTime", part.StartTime)
      .Field("EndTime", part.EndTime)
      .Field("Bottom", part.Bottom)
      .Field("Top", part.Top)
      .Field("FillColor", part.FillColor)
      .Field("BorderColor", part.BorderColor)
      .Field("Label", part.Label)
      .Str();
}

// The bars are joined by hand as tick and volume pairs, in ascending tick order because the map is
// sorted. Ticks 100 and 101 give the form "[100: v, 101: w]", and a profile without bars gives
// "[]".
std::string ToString(const Histogram& part) {
  std::string bars = "[";
  for (const auto& [ticks, volume] : part.Bars) {
    // The text is longer than the opening bracket once a bar has been written, so the first bar
    // gets no comma.
    if (bars.size() > 1) bars += ", ";
    bars += std::to_string(ticks) + ": " + RecordValueText(volume);
  }
  bars += "]";
  return RecordText("Histogram")
      .Field("StartTime", part.StartTime)
      .Field("EndTime", part.EndTime)
      .Field("Bars", bars)
      .Field("ValTicks", part.ValTicks)
      .Field("VahTicks", part.VahTicks)
      .Str();
}

std::string ToString(const PanelBar& part) {
  return RecordText("PanelBar")
      .Field("Time", part.Time)
      .Field("Value", part.Value)
      .Field("Color", part.Color)
      .Field("Emphasized", part.Emphasized)
      .Str();
}

std::string ToString(const PanelPoint& part) {
  return RecordText("PanelPoint").Field("Time", part.Time).Field("Value", part.Value).Str();
}

std::string ToString(const PanelSeries& part) {
  return RecordText("PanelSeries")
      .Field("Name", part.Name)
      .Field("Color", part.Color)
      .Field("Points", RecordValueText(part.Points))
      .Field("Width", part.Width)
      .Field("IsHistogram", part.IsHistogram)
      .Field("NegativeColor", part.NegativeColor)
      .Str();
}

// Minimum and Maximum are optionals and handed over as such, like the end of a Zone.
std::string ToString(const OscillatorPanel& part) {
  return RecordText("OscillatorPanel")
      .Field("Title", part.Title)
      .Field("Minimum", part.Minimum)
      .Field("Maximum", part.Maximum)
      .Field("Guides", RecordValueText(part.Guides))
      .Field("Series", RecordValueText(part.Series))
      .Str();
}

// The text grows with the content, since the six lists are written out in full, down to the points
// of each panel series.
std::string ToString(const Overlay& overlay) {
  return RecordText("Overlay")
      .Field("Segments", RecordValueText(overlay.Segments))
      .Field("Markers", RecordValueText(overlay.Markers))
      .Field("Zones", RecordValueText(overlay.Zones))
      .Field("Histograms", RecordValueText(overlay.Histograms))
      .Field("PanelBars", RecordValueText(overlay.PanelBars))
      .Field("Panels", RecordValueText(overlay.Panels))
      .Field("IsEmpty", overlay.IsEmpty())
      .Str();
}

}  // namespace vc::core
