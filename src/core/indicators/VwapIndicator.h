#pragma once

#include <string>
#include <string_view>

#include "core/indicators/Indicator.h"
#include "core/indicators/VwapSettings.h"

namespace vc::core {

// The VWAP line of VwapCalculation, restarting at each day, week or month.
class VwapIndicator final : public IndicatorOf<VwapSettings> {
 public:
  std::string_view Key() const override { return "vwap"; }
  std::string_view Title() const override { return "VWAP"; }
  std::string Describe(const IndicatorSettings& settings) const override;
  bool HasLivePart() const override { return true; }

  using IndicatorOf::ComputeClosed;
  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const VwapSettings& settings) const override;
  OverlayPtr ComputeLive(const IndicatorInput& input, const VwapSettings& settings) const override;

  // "semanal", "mensual" or "diario" for anything else.
  static std::string_view AnchorName(std::string_view anchor);
};

}  // namespace vc::core
