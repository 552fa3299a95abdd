/*
 * Gives the optional parts of an indicator neutral defaults, so that a concrete one overrides only
 * what it needs: plain settings, no description, empty overlays.
 */
#include "core/indicators/Indicator.h"

namespace vc::core {

IndicatorSettings Indicator::NewInstanceSettings(int) const { return DefaultSettings(); }

std::string Indicator::Describe(const IndicatorSettings&) const { return {}; }

OverlayPtr Indicator::ComputeClosed(const IndicatorInput&, const IndicatorSettings&) const {
  return Overlay::Empty();
}

OverlayPtr Indicator::ComputeLive(const IndicatorInput&, const IndicatorSettings&) const {
  return Overlay::Empty();
}

}  // namespace vc::core
