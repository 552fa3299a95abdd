/*
 * Computes the RSI of the closes, runs the stochastic over it instead of over prices, and leaves
 * smoothing and drawing to StochasticIndicator, so both indicators share one panel layout.
 */
#include "core/indicators/StochRsiIndicator.h"

#include "core/indicators/OscillatorBuild.h"
#include "core/indicators/OscillatorMath.h"
#include "core/indicators/StochasticIndicator.h"

namespace vc::core {

OverlayPtr StochRsiIndicator::Build(Averages::Candles candles, const StochRsiSettings& settings,
                                    int64_t from, int64_t to) {
  if (to < 0) return Overlay::Empty();
  const std::vector<double> rsi =
      OscillatorMath::Rsi(OscillatorBuild::Closes(candles), settings.RsiPeriod);
  // The RSI series stands in for close, high and low alike, so the look-back's extremes are those
  // of the RSI and not of price.
  std::vector<double> raw = OscillatorMath::Stochastic(rsi, rsi, rsi, settings.StochPeriod);
  const StochasticIndicator::Lines lines =
      StochasticIndicator::Smooth(std::move(raw), settings.KSmooth, settings.DPeriod);
  return StochasticIndicator::Panel("RSI-Estocástico " + std::to_string(settings.RsiPeriod) + "," +
                                        std::to_string(settings.StochPeriod),
                                    lines, settings.KColor.value_or(""),
                                    settings.DColor.value_or(""), candles, from, to);
}

}  // namespace vc::core
