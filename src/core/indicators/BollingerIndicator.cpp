/*
 * Draws an average of the closes with an upper and a lower band around it. ComputeClosed asks
 * Build for the segments of the closed candles, ComputeLive for the single segment that ends at
 * the last candle, and both return an empty overlay while GateOpen is shut. Build cuts the candles
 * down to the part the requested segments depend on, has Bands compute the three lines over it and
 * turns them into segments.
 */
#include "core/indicators/BollingerIndicator.h"

#include <algorithm>

namespace vc::core {

bool BollingerIndicator::GateOpen(const IndicatorInput& input, const BollingerSettings& settings) {
  return !(settings.OnlyWhenRanging && input.Hud() && !input.Hud()->IsRanging());
}

OverlayPtr BollingerIndicator::ComputeClosed(const IndicatorInput& input,
                                             const BollingerSettings& settings) const {
  if (!GateOpen(input, settings)) return Overlay::Empty();
  const auto& closed = input.Closed();
  const Averages::Candles candles(closed.begin(), closed.size());
  // With no candle or one candle the last index is -1 or 0, and Build returns an empty overlay
  // before it computes anything.
  return Build(candles, settings, 1, static_cast<int64_t>(candles.size()) - 1);
}

OverlayPtr BollingerIndicator::ComputeLive(const IndicatorInput& input,
                                           const BollingerSettings& settings) const {
  const Averages::Candles candles(input.Candles());
  const int64_t n = static_cast<int64_t>(candles.size());
  if (n < 2 || !GateOpen(input, settings)) return Overlay::Empty();
  return Build(candles, settings, n - 1, n - 1);
}

BollingerIndicator::Lines BollingerIndicator::Bands(Averages::Candles candles, int period,
                                                    double multiplier) {
  Lines lines;
  lines.Middle = Averages::Simple(candles, period);
  const std::vector<double> deviation = Averages::StandardDeviation(candles, lines.Middle, period);
  lines.Upper = Averages::Nan(candles.size());
  lines.Lower = Averages::Nan(candles.size());
  // A NaN in the average or the deviation carries through the arithmetic into both bands.
  for (size_t i = 0; i < candles.size(); ++i) {
    lines.Upper[i] = lines.Middle[i] + multiplier * deviation[i];
    lines.Lower[i] = lines.Middle[i] - multiplier * deviation[i];
  }
  return lines;
}

OverlayPtr BollingerIndicator::Build(Averages::Candles candles, const BollingerSettings& settings,
                                     int64_t from, int64_t to) {
  OverlayBuilder builder;
  if (to <= 0) return builder.Build();
  const int period = std::max(settings.Period, 2);
  // The first segment starts at candle from - 1 and each value depends on its own window only,
  // so the tail from that value's window on gives the same doubles as the whole list.
  const int64_t start =
      std::min(std::max<int64_t>(from - 1 - (period - 1), 0), static_cast<int64_t>(candles.size()));
  // Example with period 20 and from = to = 99: start is 79, the tail begins at candle 79, and
  // first and last are both 20. That segment joins candles 98 and 99, and the average at 98 needs
  // candles 79 to 98.
  const Averages::Candles tail = candles.subspan(static_cast<size_t>(start));
  const Lines lines = Bands(tail, period, settings.Multiplier);
  const size_t first = static_cast<size_t>(std::max<int64_t>(from - start, 0));
  const size_t last = static_cast<size_t>(to - start);
  const double width = settings.LineWidth;
  const auto add = [&](const std::vector<double>& values, const std::string& color) {
    const auto color_of = [&color](double, double) { return color; };
    for (Segment& segment : Averages::Line(tail, values, first, last, color_of, width)) {
      builder.Add(std::move(segment));
    }
  };
  const std::string band = settings.BandColor.value_or("");
  add(lines.Upper, band);
  add(lines.Lower, band);
  if (settings.ShowMiddle) add(lines.Middle, settings.MiddleColor.value_or(""));
  return builder.Build();
}

}  // namespace vc::core
