#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vc::core {

// The parts an indicator asks the chart to draw, in chart units: times in Unix seconds, prices
// in price units, colours as "#" and six or eight hexadecimal digits (alpha first).

// A straight line.
struct Segment {
  double StartTime = 0;
  double StartPrice = 0;
  double EndTime = 0;
  double EndPrice = 0;
  std::string Color;
  double Width = 1;
  bool Dashed = false;
  std::string Label;

  bool operator==(const Segment& other) const;
};

// A point mark or text.
struct Marker {
  double Time = 0;
  double Price = 0;
  std::string Kind;  // "dot", "bubble", "circle", "outcome", "arrow", "text", "tag", ...
  std::string Color;
  std::string Text;
  int32_t Direction = 1;  // 1 above the anchor (up), -1 below (down)
  double Size = 5;
  double OffsetY = 0;
  double MinColumnPitch = 0;  // hidden while a candle column is narrower; 0 always shown

  bool operator==(const Marker& other) const;
};

// A price box over a time span; without EndTime it runs to the right edge.
struct Zone {
  double StartTime = 0;
  std::optional<double> EndTime;
  double Bottom = 0;
  double Top = 0;
  std::string FillColor;
  std::string BorderColor;
  std::string Label;

  bool operator==(const Zone& other) const;
};

// A horizontal volume profile: volume per price in whole ticks, with its value area.
struct Histogram {
  double StartTime = 0;
  double EndTime = 0;
  std::map<int32_t, double> Bars;
  int32_t ValTicks = 0;
  int32_t VahTicks = 0;

  bool operator==(const Histogram& other) const;
};

// A bar of the volume panel at the candle opening at Time; Value ±1 fills half the panel.
struct PanelBar {
  double Time = 0;
  double Value = 0;
  std::string Color;
  bool Emphasized = false;

  bool operator==(const PanelBar& other) const;
};

struct PanelPoint {
  double Time = 0;
  double Value = 0;

  bool operator==(const PanelPoint& other) const;
};

struct PanelSeries {
  std::string Name;
  std::string Color;
  std::vector<PanelPoint> Points;  // ascending time
  double Width = 1.5;
  bool IsHistogram = false;
  std::string NegativeColor;  // empty: Color

  bool operator==(const PanelSeries& other) const;
};

// A separate panel below the chart.
struct OscillatorPanel {
  std::string Title;
  std::optional<double> Minimum;
  std::optional<double> Maximum;
  std::vector<double> Guides;
  std::vector<PanelSeries> Series;

  bool operator==(const OscillatorPanel& other) const;
};

class Overlay;
using OverlayPtr = std::shared_ptr<const Overlay>;

// Everything one indicator computation draws. Immutable once built; shared as OverlayPtr.
class Overlay {
 public:
  Overlay() = default;
  Overlay(std::vector<Segment> segments, std::vector<Marker> markers, std::vector<Zone> zones,
          std::vector<Histogram> histograms, std::vector<PanelBar> panel_bars = {},
          std::vector<OscillatorPanel> panels = {});

  // The one shared overlay that draws nothing.
  static const OverlayPtr& Empty();

  std::vector<Segment> Segments;
  std::vector<Marker> Markers;
  std::vector<Zone> Zones;
  std::vector<Histogram> Histograms;
  std::vector<PanelBar> PanelBars;
  std::vector<OscillatorPanel> Panels;

  bool IsEmpty() const {
    return Segments.empty() && Markers.empty() && Zones.empty() && Histograms.empty() &&
           PanelBars.empty() && Panels.empty();
  }
  bool operator==(const Overlay& other) const = default;
};

// The record text forms ("Segment { StartTime = 1, ... }"); a Zone without end prints its end
// empty.
std::string ToString(const Segment& part);
std::string ToString(const Marker& part);
std::string ToString(const Zone& part);
std::string ToString(const Histogram& part);
std::string ToString(const PanelBar& part);
std::string ToString(const PanelPoint& part);
std::string ToString(const PanelSeries& part);
std::string ToString(const OscillatorPanel& part);
std::string ToString(const Overlay& overlay);

// Collects the parts of one computation; Build hands them over.
class OverlayBuilder {
 public:
  OverlayBuilder& Add(Segment part);
  OverlayBuilder& Add(Marker part);
  OverlayBuilder& Add(Zone part);
  OverlayBuilder& Add(Histogram part);
  OverlayBuilder& Add(PanelBar part);
  OverlayBuilder& Add(OscillatorPanel part);
  OverlayPtr Build();

 private:
  Overlay overlay_;
};

}  // namespace vc::core
