/*
 * Computes the parabolic SAR and draws it as one dot per candle, coloured by trend. The closed and
 * live parts both go through Build, which runs Compute over the candles from the first one and
 * then emits the requested range. The full run is needed even for a single live dot, because each
 * value depends on the trend, extreme and factor carried from the candle before.
 */
#include "core/indicators/ParabolicSarIndicator.h"

#include <algorithm>
#include <limits>

namespace vc::core {

OverlayPtr ParabolicSarIndicator::ComputeClosed(const IndicatorInput& input,
                                                const ParabolicSarSettings& settings) const {
  const auto& closed = input.Closed();
  const Averages::Candles candles(closed.begin(), closed.size());
  // Starts at 1 because the first candle has no SAR value. With no or one closed candle, to is -1
  // or 0 and Build returns an empty overlay.
  return Build(candles, settings, 1, static_cast<int64_t>(candles.size()) - 1);
}

OverlayPtr ParabolicSarIndicator::ComputeLive(const IndicatorInput& input,
                                              const ParabolicSarSettings& settings) const {
  const Averages::Candles candles(input.Candles());
  const int64_t n = static_cast<int64_t>(candles.size());
  if (n < 2) return Overlay::Empty();
  return Build(candles, settings, n - 1, n - 1);
}

ParabolicSarIndicator::Points ParabolicSarIndicator::Compute(Averages::Candles candles,
                                                             double start, double increment,
                                                             double maximum) {
  Points points{std::vector<double>(candles.size(), std::numeric_limits<double>::quiet_NaN()),
                std::vector<bool>(candles.size(), false)};
  if (candles.size() < 2) return points;
  // The first two closes choose the starting trend, and equal closes count as up. The SAR then
  // starts on the far side of candle 0, its low when up, with the opposite end as the extreme.
  bool up = candles[1].Close >= candles[0].Close;
  double sar = up ? candles[0].Low : candles[0].High;
  double extreme = up ? candles[0].High : candles[0].Low;
  double factor = start;
  points.Up[0] = up;
  for (size_t i = 1; i < candles.size(); ++i) {
    const FootprintCandle& candle = candles[i];
    // Moves the SAR by a share of its distance to the extreme: from 100 towards 110 with factor
    // 0.02 gives 100.2.
    sar += factor * (extreme - sar);
    if (!up) {
      // In a downtrend the SAR may not drop below the highs of the previous two candles. This
      // limit comes before the reversal test, which needs the final level; candle 1 has just one
      // predecessor.
      sar = std::max(sar, candles[i - 1].High);
      if (i >= 2) sar = std::max(sar, candles[i - 2].High);
      if (candle.High > sar) {
        up = true;
        // On a reversal the SAR jumps to the extreme of the trend that ended, so this must run
        // before extreme is overwritten.
        sar = extreme;
        extreme = candle.High;
        factor = start;
      } else if (candle.Low < extreme) {
        extreme = candle.Low;
        // The factor grows just on a new extreme: 0.02 with increment 0.02 becomes 0.04, up to
        // maximum.
        factor = std::min(factor + increment, maximum);
      }
    } else {
      // Mirror of the downtrend: the SAR may not rise above the previous two lows.
      sar = std::min(sar, candles[i - 1].Low);
      if (i >= 2) sar = std::min(sar, candles[i - 2].Low);
      if (candle.Low < sar) {
        up = false;
        sar = extreme;
        extreme = candle.Low;
        factor = start;
      } else if (candle.High > extreme) {
        extreme = candle.High;
        factor = std::min(factor + increment, maximum);
      }
    }
    points.Sar[i] = sar;
    points.Up[i] = up;
  }
  return points;
}

OverlayPtr ParabolicSarIndicator::Build(Averages::Candles candles,
                                        const ParabolicSarSettings& settings, int64_t from,
                                        int64_t to) {
  OverlayBuilder builder;
  if (to <= 0) return builder.Build();
  const Points points = Compute(candles, settings.Start, settings.Increment, settings.Maximum);
  const std::string up_color = settings.UpColor.value_or("");
  const std::string down_color = settings.DownColor.value_or("");
  // Index 0 is skipped because its SAR is NaN. Unlike from, to is not clamped, so callers must
  // keep it below the candle count.
  for (int64_t k = std::max<int64_t>(from, 1); k <= to; ++k) {
    const size_t i = static_cast<size_t>(k);
    Marker dot;
    dot.Time = candles[i].OpenTime;
    dot.Price = points.Sar[i];
    dot.Kind = "dot";
    dot.Color = points.Up[i] ? up_color : down_color;
    dot.Direction = 1;
    dot.Size = settings.DotSize;
    builder.Add(std::move(dot));
  }
  return builder.Build();
}

}  // namespace vc::core
