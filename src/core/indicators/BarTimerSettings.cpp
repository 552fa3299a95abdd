#include "core/indicators/BarTimerSettings.h"

#include "core/util/Rounding.h"

namespace vc::core {

bool BarTimerSettings::operator==(const BarTimerSettings& other) const {
  return WarningSeconds == other.WarningSeconds && ShowProgress == other.ShowProgress &&
         TextColor == other.TextColor && WarningColor == other.WarningColor &&
         BackgroundColor == other.BackgroundColor && ProgressColor == other.ProgressColor &&
         SameDouble(BottomInset, other.BottomInset);
}

}  // namespace vc::core
