#pragma once

#include "core/indicators/Indicator.h"
#include "core/structure/CrtSettings.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// The catalog entry of the CRT setups: one instance per chart, holding the CRT settings. It
// draws nothing itself; the engine computes the setups and the renderer draws them.
class CrtIndicator : public IndicatorOf<CrtSettings> {
 public:
  std::string_view Key() const override { return "crt"; }
  std::string_view Title() const override { return "CRT (Candle Range Theory)"; }
  bool AllowsSeveral() const override { return false; }
};

}  // namespace vc::core
