#pragma once

#include <cstdint>
#include <string_view>

#include "core/indicators/OscillatorIndicator.h"
#include "core/indicators/StochRsiSettings.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// The stochastic oscillator taken over the RSI of the closes.
class StochRsiIndicator final : public OscillatorIndicator<StochRsiSettings, StochRsiIndicator> {
 public:
  std::string_view Key() const override { return "stoch_rsi"; }
  std::string_view Title() const override { return "RSI-Estocástico"; }

  // The panel over all candles with the points from .. to; empty when to < 0. Throws
  // ArgumentError for a negative RsiPeriod or a StochPeriod or DPeriod below 1.
  static OverlayPtr Build(Averages::Candles candles, const StochRsiSettings& settings, int64_t from,
                          int64_t to);
};

}  // namespace vc::core
