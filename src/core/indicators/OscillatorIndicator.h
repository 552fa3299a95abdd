#pragma once

#include <cstdint>

#include "core/indicators/Averages.h"
#include "core/indicators/Indicator.h"

namespace vc::core {

// The common frame of the indicators drawn in their own panel: the closed part is the panel over
// the closed candles, the live part the same panel over all candles cut to the forming candle's
// point. Derived provides static Build(candles, settings, from, to).
template <TabledRecord TSettings, class Derived>
class OscillatorIndicator : public IndicatorOf<TSettings> {
 public:
  bool HasLivePart() const override { return true; }

  using IndicatorOf<TSettings>::ComputeClosed;
  using IndicatorOf<TSettings>::ComputeLive;

  OverlayPtr ComputeClosed(const IndicatorInput& input, const TSettings& settings) const override {
    const auto& closed = input.Closed();
    const Averages::Candles candles(closed.begin(), closed.size());
    return Derived::Build(candles, settings, 0, static_cast<int64_t>(candles.size()) - 1);
  }

  OverlayPtr ComputeLive(const IndicatorInput& input, const TSettings& settings) const override {
    const Averages::Candles candles(input.Candles());
    const int64_t n = static_cast<int64_t>(candles.size());
    if (n == 0) return Overlay::Empty();
    return Derived::Build(candles, settings, n - 1, n - 1);
  }
};

}  // namespace vc::core
