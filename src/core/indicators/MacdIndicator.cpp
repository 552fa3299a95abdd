/*
 * Computes the MACD lines from the closes and turns them into one oscillator panel. The lines
 * depend on each other in order: the two averages give the MACD line, its average gives the
 * signal, and their difference gives the histogram. NaN marks a bar without a value and carries
 * through each difference.
 */
#include "core/indicators/MacdIndicator.h"

#include <cmath>
#include <limits>

#include "core/indicators/OscillatorBuild.h"
#include "core/indicators/OscillatorMath.h"

namespace vc::core {
namespace {

// The result has the length of a, and b must hold at least as many values.
std::vector<double> Difference(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> result(a.size(), std::numeric_limits<double>::quiet_NaN());
  for (size_t i = 0; i < a.size(); ++i) {
    if (!std::isnan(a[i]) && !std::isnan(b[i])) result[i] = a[i] - b[i];
  }
  return result;
}

}  // namespace

MacdIndicator::Lines MacdIndicator::Compute(std::span<const double> closes, int fast, int slow,
                                            int signal) {
  Lines lines;
  lines.Macd = Difference(OscillatorMath::Ema(closes, fast), OscillatorMath::Ema(closes, slow));
  lines.Signal = OscillatorMath::Ema(lines.Macd, signal);
  lines.Histogram = Difference(lines.Macd, lines.Signal);
  return lines;
}

OverlayPtr MacdIndicator::Build(Averages::Candles candles, const MacdSettings& settings,
                                int64_t from, int64_t to) {
  if (to < 0) return Overlay::Empty();
  // Computed over all candles even when one point is wanted, because an exponential average
  // depends on the values before it; from and to only limit the points put in the panel.
  const Lines lines =
      Compute(OscillatorBuild::Closes(candles), settings.Fast, settings.Slow, settings.Signal);
  PanelSeries histogram = OscillatorBuild::Series("Histograma", settings.PositiveColor.value_or(""),
                                                  candles, lines.Histogram, from, to, 1.5);
  // The series is created with the positive colour alone, so the histogram flag and the negative
  // colour are set here, before it is moved into the panel.
  histogram.IsHistogram = true;
  histogram.NegativeColor = settings.NegativeColor.value_or("");
  // MACD has no fixed range, so both limits stay open and the one guide marks zero. The default
  // settings give the title "MACD 12,26,9".
  OscillatorPanel panel{
      .Title = "MACD " + std::to_string(settings.Fast) + "," + std::to_string(settings.Slow) + "," +
               std::to_string(settings.Signal),
      .Minimum = std::nullopt,
      .Maximum = std::nullopt,
      .Guides = {0},
      .Series = {std::move(histogram),
                 OscillatorBuild::Series("MACD", settings.MacdColor.value_or(""), candles,
                                         lines.Macd, from, to, 1.5),
                 OscillatorBuild::Series("Señal", settings.SignalColor.value_or(""), candles,
                                         lines.Signal, from, to, 1.5)}};
  return OverlayBuilder().Add(std::move(panel)).Build();
}

}  // namespace vc::core
