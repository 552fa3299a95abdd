#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/indicators/Averages.h"
#include "core/indicators/BollingerSettings.h"
#include "core/indicators/Indicator.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// A simple average of the closes with bands a multiple of the population deviation above and
// below it; by default drawn only while the chart's HUD reports a ranging market.
class BollingerIndicator final : public IndicatorOf<BollingerSettings> {
 public:
  std::string_view Key() const override { return "bollinger"; }
  std::string_view Title() const override { return "Bandas de Bollinger"; }
  bool HasLivePart() const override { return true; }

  using IndicatorOf::ComputeClosed;
  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const BollingerSettings& settings) const override;
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const BollingerSettings& settings) const override;

  struct Lines {
    std::vector<double> Middle;
    std::vector<double> Upper;
    std::vector<double> Lower;
  };
  static Lines Bands(Averages::Candles candles, int period, double multiplier);
  // Segments from .. to of the upper band, then the lower band, then the middle when shown.
  static OverlayPtr Build(Averages::Candles candles, const BollingerSettings& settings,
                          int64_t from, int64_t to);
  // Shut when only ranging markets are drawn and the input's HUD says the market is not ranging.
  static bool GateOpen(const IndicatorInput& input, const BollingerSettings& settings);
};

}  // namespace vc::core
