#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/options/GammaLevelsSettings.h"
#include "core/options/GammaSnapshot.h"

namespace vc::core {

// What a chart draws of the gamma levels. Equal overlays compare equal by the snapshot's value,
// not its address, so handing an equal overlay to a chart again changes nothing there.
struct GammaOverlay {
  // None while no snapshot is ready for the chart's underlying.
  std::shared_ptr<const GammaSnapshot> Snapshot;
  // Resolved for the chart's timeframe.
  GammaLevelsSettings Settings;
  // The text of the last failed load.
  std::optional<std::string> Error;

  bool operator==(const GammaOverlay& other) const;
};

std::string ToString(const GammaOverlay& overlay);

}  // namespace vc::core
