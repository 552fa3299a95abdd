#include "core/structure/CrtSettings.h"

#include "core/util/Rounding.h"

namespace vc::core {

bool CrtSettings::operator==(const CrtSettings& other) const {
  return LookbackBars == other.LookbackBars && SameDouble(RiskRewardRatio, other.RiskRewardRatio) &&
         TrendOnly == other.TrendOnly && RthStart == other.RthStart && RthEnd == other.RthEnd &&
         ShowPending == other.ShowPending && ShowInvalidated == other.ShowInvalidated &&
         ShowZones == other.ShowZones && ShowStats == other.ShowStats &&
         ShowLabels == other.ShowLabels && AlertOnEntry == other.AlertOnEntry;
}

}  // namespace vc::core
