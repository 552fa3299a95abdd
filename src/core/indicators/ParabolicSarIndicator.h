#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/indicators/Averages.h"
#include "core/indicators/Indicator.h"
#include "core/indicators/ParabolicSarSettings.h"

namespace vc::core {

// Wilder's parabolic stop-and-reverse, one dot per candle: below the candles in an up trend,
// above them in a down trend, accelerating towards price at every new extreme.
class ParabolicSarIndicator final : public IndicatorOf<ParabolicSarSettings> {
 public:
  std::string_view Key() const override { return "psar"; }
  std::string_view Title() const override { return "Parabolic SAR"; }
  bool HasLivePart() const override { return true; }

  using IndicatorOf::ComputeClosed;
  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const ParabolicSarSettings& settings) const override;
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const ParabolicSarSettings& settings) const override;

  struct Points {
    std::vector<double> Sar;  // NaN at index 0
    std::vector<bool> Up;
  };
  static Points Compute(Averages::Candles candles, double start, double increment, double maximum);
  // The dots from .. to.
  static OverlayPtr Build(Averages::Candles candles, const ParabolicSarSettings& settings,
                          int64_t from, int64_t to);
};

}  // namespace vc::core
