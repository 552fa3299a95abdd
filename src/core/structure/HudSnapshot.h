#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/structure/TrendDirection.h"

namespace vc::core {

// The trend HUD values of one publication. The lists are shared between snapshots and compare by
// their contents, so an unchanged HUD is equal whatever list objects carry it.
struct HudSnapshot {
  // Timeframe codes: the chart's first, then the higher ones.
  std::shared_ptr<const std::vector<std::string>> Labels;
  std::shared_ptr<const std::vector<TrendDirection>> Directions;  // one per label
  ConfluenceState Confluence = ConfluenceState::Inactive;
  int32_t VolatilityTicks = 0;
  double VolatilityDollars = 0;
  bool SessionWarning = false;  // a session opens within five minutes
  std::optional<double> ClosedPnlDollars;

  // More than half of the directions are None.
  bool IsRanging() const;
  bool operator==(const HudSnapshot& other) const;
};

std::string ToString(const HudSnapshot& snapshot);

}  // namespace vc::core
