#include "core/structure/HudSnapshot.h"

#include <algorithm>

#include "core/util/Rounding.h"

namespace vc::core {

bool HudSnapshot::IsRanging() const {
  if (!Directions) return false;
  const auto none = std::count(Directions->begin(), Directions->end(), TrendDirection::None);
  return none * 2 > static_cast<std::ptrdiff_t>(Directions->size());
}

bool HudSnapshot::operator==(const HudSnapshot& other) const {
  return Labels == other.Labels && Directions == other.Directions &&
         Confluence == other.Confluence && VolatilityTicks == other.VolatilityTicks &&
         SameDouble(VolatilityDollars, other.VolatilityDollars) &&
         SessionWarning == other.SessionWarning &&
         ClosedPnlDollars.has_value() == other.ClosedPnlDollars.has_value() &&
         (!ClosedPnlDollars || SameDouble(*ClosedPnlDollars, *other.ClosedPnlDollars));
}

}  // namespace vc::core
