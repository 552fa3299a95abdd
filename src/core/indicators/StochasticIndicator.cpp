/*
 * Turns candles into a two-line stochastic panel in three stages: the raw stochastic, its
 * smoothing into %K and %D, and the panel itself. Smooth and Panel take plain series and strings
 * rather than settings, which lets the stochastic RSI reuse them on its own raw values.
 */
#include "core/indicators/StochasticIndicator.h"

#include "core/indicators/OscillatorBuild.h"
#include "core/indicators/OscillatorMath.h"

namespace vc::core {

StochasticIndicator::Lines StochasticIndicator::Smooth(std::vector<double> raw, int k_smooth,
                                                       int d_period) {
  Lines lines;
  // Without smoothing %K takes over the buffer of raw instead of copying it, so raw must not be
  // read after this line.
  lines.K = k_smooth > 1 ? OscillatorMath::Sma(raw, k_smooth) : std::move(raw);
  // Averages the finished %K, so K has to be set first. With both lengths at 3, one %D point draws
  // on three %K points and through them on five raw values.
  lines.D = OscillatorMath::Sma(lines.K, d_period);
  return lines;
}

OverlayPtr StochasticIndicator::Panel(std::string title, const Lines& lines, std::string k_color,
                                      std::string d_color, Averages::Candles candles, int64_t from,
                                      int64_t to) {
  OscillatorPanel panel{
      .Title = std::move(title),
      .Minimum = 0,
      .Maximum = 100,
      .Guides = {20, 50, 80},
      .Series = {
          OscillatorBuild::Series("%K", std::move(k_color), candles, lines.K, from, to, 1.5),
          OscillatorBuild::Series("%D", std::move(d_color), candles, lines.D, from, to, 1.5)}};
  return OverlayBuilder().Add(std::move(panel)).Build();
}

OverlayPtr StochasticIndicator::Build(Averages::Candles candles, const StochasticSettings& settings,
                                      int64_t from, int64_t to) {
  if (to < 0) return Overlay::Empty();
  std::vector<double> raw =
      OscillatorMath::Stochastic(OscillatorBuild::Closes(candles), OscillatorBuild::Highs(candles),
                                 OscillatorBuild::Lows(candles), settings.KPeriod);
  const Lines lines = Smooth(std::move(raw), settings.KSmooth, settings.DPeriod);
  return Panel("Estocástico " + std::to_string(settings.KPeriod) + "," +
                   std::to_string(settings.KSmooth) + "," + std::to_string(settings.DPeriod),
               lines, settings.KColor.value_or(""), settings.DColor.value_or(""), candles, from,
               to);
}

}  // namespace vc::core
