/*
 * Merges the closed and live results of each overlay into panels for drawing. Panels and series
 * are paired by position alone, so the live part must list them in the same order as the closed
 * part.
 */
#include "core/indicators/OscillatorPanels.h"

#include <limits>

namespace vc::core {
namespace {

PanelSeries Joined(const PanelSeries& closed, const PanelSeries* live) {
  PanelSeries joined = closed;
  if (!live || live->Points.empty()) return joined;
  // Without closed points the bound is minus infinity, so the live points all pass.
  const double last =
      closed.Points.empty() ? -std::numeric_limits<double>::infinity() : closed.Points.back().Time;
  for (const PanelPoint& point : live->Points) {
    // The strict comparison drops a live point at the last closed time, which would otherwise
    // appear twice.
    if (point.Time > last) joined.Points.push_back(point);
  }
  return joined;
}

}  // namespace

std::vector<OscillatorPanel> OscillatorPanels::Collect(
    const std::vector<IndicatorOverlay>& overlays) {
  std::vector<OscillatorPanel> panels;
  for (const IndicatorOverlay& overlay : overlays) {
    if (!overlay.Closed) continue;
    const std::vector<OscillatorPanel> none;
    const std::vector<OscillatorPanel>& live = overlay.Live ? overlay.Live->Panels : none;
    for (size_t i = 0; i < overlay.Closed->Panels.size(); ++i) {
      const OscillatorPanel& closed = overlay.Closed->Panels[i];
      // A closed panel with no live panel at its index goes out unchanged.
      if (live.size() < i + 1) {
        panels.push_back(closed);
        continue;
      }
      OscillatorPanel joined = closed;
      for (size_t j = 0; j < closed.Series.size(); ++j) {
        const auto& live_series = live[i].Series;
        joined.Series[j] =
            Joined(closed.Series[j], j < live_series.size() ? &live_series[j] : nullptr);
      }
      panels.push_back(std::move(joined));
    }
  }
  return panels;
}

}  // namespace vc::core
