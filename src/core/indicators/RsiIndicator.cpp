/*
 * Turns candle closes into a single oscillator panel with one RSI line and three guides.
 */
#include "core/indicators/RsiIndicator.h"

#include "core/indicators/OscillatorBuild.h"
#include "core/indicators/OscillatorMath.h"

namespace vc::core {

OverlayPtr RsiIndicator::Build(Averages::Candles candles, const RsiSettings& settings, int64_t from,
                               int64_t to) {
  if (to < 0) return Overlay::Empty();
  // Computed over all closes even when only from .. to is drawn: Wilder's smoothing carries
  // earlier values forward, so starting at from would change the points.
  const std::vector<double> rsi =
      OscillatorMath::Rsi(OscillatorBuild::Closes(candles), settings.Period);
  OscillatorPanel panel{.Title = "RSI " + std::to_string(settings.Period),
                        .Minimum = 0,
                        .Maximum = 100,
                        .Guides = {static_cast<double>(settings.Oversold), 50,
                                   static_cast<double>(settings.Overbought)},
                        .Series = {OscillatorBuild::Series("RSI", settings.Color.value_or(""),
                                                           candles, rsi, from, to, 1.5)}};
  return OverlayBuilder().Add(std::move(panel)).Build();
}

}  // namespace vc::core
