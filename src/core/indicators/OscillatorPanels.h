#pragma once

#include <vector>

#include "core/indicators/IndicatorOverlay.h"
#include "core/indicators/Overlay.h"

namespace vc::core {

// The oscillator panels of one chart publication, ready to lay out and draw.
class OscillatorPanels {
 public:
  // Every closed panel of every overlay in order, each series joined with the points of its live
  // counterpart that come after its last closed point.
  static std::vector<OscillatorPanel> Collect(const std::vector<IndicatorOverlay>& overlays);
};

}  // namespace vc::core
