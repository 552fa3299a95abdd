#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/indicators/OscillatorIndicator.h"
#include "core/indicators/StochasticSettings.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// The stochastic oscillator of the closes against the highs and lows: %K and its average %D.
class StochasticIndicator final
    : public OscillatorIndicator<StochasticSettings, StochasticIndicator> {
 public:
  std::string_view Key() const override { return "stochastic"; }
  std::string_view Title() const override { return "Estocástico"; }

  // The panel over all candles with the points from .. to; empty when to < 0. Throws
  // ArgumentError for a KPeriod or DPeriod below 1.
  static OverlayPtr Build(Averages::Candles candles, const StochasticSettings& settings,
                          int64_t from, int64_t to);

  struct Lines {
    std::vector<double> K;
    std::vector<double> D;
  };
  // %K is the raw stochastic smoothed by a k_smooth simple average (none below 2); %D the
  // d_period simple average of %K.
  static Lines Smooth(std::vector<double> raw, int k_smooth, int d_period);
  // The one panel of the stochastic and the stochastic RSI.
  static OverlayPtr Panel(std::string title, const Lines& lines, std::string k_color,
                          std::string d_color, Averages::Candles candles, int64_t from, int64_t to);
};

}  // namespace vc::core
