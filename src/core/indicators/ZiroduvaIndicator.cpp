/*
 * Hands the input's full candle list, tick size and bar length in seconds to Ziroduva::Compute,
 * which rebuilds the levels on each call.
 */
#include "core/indicators/ZiroduvaIndicator.h"

#include "core/indicators/Ziroduva.h"

namespace vc::core {

OverlayPtr ZiroduvaIndicator::ComputeLive(const IndicatorInput& input,
                                          const ZiroduvaSettings& settings) const {
  const auto& candles = input.Candles();
  return Ziroduva::Compute(candles, input.TickSize(),
                           static_cast<double>(input.Timeframe().Seconds), settings);
}

}  // namespace vc::core
