#pragma once

#include "core/indicators/Indicator.h"
#include "core/options/GammaLevelsSettings.h"

namespace vc::core {

// The catalog entry of the gamma levels: one instance per chart, holding its settings. It draws
// nothing itself; the pane's gamma controller reads the settings and draws the levels of the
// gamma levels service.
class GammaLevelsIndicator : public IndicatorOf<GammaLevelsSettings> {
 public:
  std::string_view Key() const override { return "gamma_levels"; }
  std::string_view Title() const override { return "Niveles de gamma (GEX)"; }
  bool AllowsSeveral() const override { return false; }
};

}  // namespace vc::core
