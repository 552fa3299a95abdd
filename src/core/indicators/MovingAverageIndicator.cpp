/*
 * Draws a moving average as line segments, each joining the values of two neighbouring candles.
 * The closed pass draws the segments among closed candles, and the live pass only the one that
 * reaches the forming candle. Both go through Build, which picks the candles the average needs and
 * shifts the indices to match.
 */
#include "core/indicators/MovingAverageIndicator.h"

#include <algorithm>

namespace vc::core {

IndicatorSettings MovingAverageIndicator::NewInstanceSettings(int instance_number) const {
  MovingAverageSettings settings;
  if (instance_number >= 2) {
    // Instance 2 takes entry 0, and numbers past the end of the list start over. The index wraps
    // at the size of ExtraColors, so ExtraPeriods needs at least as many entries.
    const size_t k = static_cast<size_t>(instance_number - 2) % ExtraColors.size();
    settings.Period = ExtraPeriods[k];
    // Color is used only when colouring by direction is off.
    settings.ColorByDirection = false;
    settings.Color = std::string(ExtraColors[k]);
  }
  return IndicatorSettings::Of(settings);
}

std::string MovingAverageIndicator::Describe(const IndicatorSettings& settings) const {
  const MovingAverageSettings* typed = settings.As<MovingAverageSettings>();
  if (!typed) return {};
  return "(" + std::to_string(typed->Period) + ")";
}

OverlayPtr MovingAverageIndicator::ComputeClosed(const IndicatorInput& input,
                                                 const MovingAverageSettings& settings) const {
  const auto& closed = input.Closed();
  const Averages::Candles candles(closed.begin(), closed.size());
  // Starts at 1 because the first segment joins candles 0 and 1; with fewer than two closed
  // candles, to is at most 0 and Build returns no segments.
  return Build(candles, settings, 1, static_cast<int64_t>(candles.size()) - 1);
}

OverlayPtr MovingAverageIndicator::ComputeLive(const IndicatorInput& input,
                                               const MovingAverageSettings& settings) const {
  const Averages::Candles candles(input.Candles());
  const int64_t n = static_cast<int64_t>(candles.size());
  if (n < 2) return Overlay::Empty();
  return Build(candles, settings, n - 1, n - 1);
}

OverlayPtr MovingAverageIndicator::Build(Averages::Candles candles,
                                         const MovingAverageSettings& settings, int64_t from,
                                         int64_t to) const {
  OverlayBuilder builder;
  if (to <= 0) return builder.Build();
  // A period below 1 counts as 1, which keeps the window from being empty.
  const int period = std::max(settings.Period, 1);
  // The first segment starts at candle from - 1; a windowed average needs nothing before that
  // value's window, and a pass over the tail gives the same doubles.
  const int64_t start = IsWindowed() ? std::max<int64_t>(from - 1 - (period - 1), 0) : 0;
  // For from 100 and period 20, start is 100 - 1 - 19 = 80, as the value at candle 99 covers
  // candles 80 to 99. An average that is not windowed starts at candle 0.
  const Averages::Candles tail = candles.subspan(
      static_cast<size_t>(std::min<int64_t>(start, static_cast<int64_t>(candles.size()))));
  const std::vector<double> values = Compute(tail, period);
  const std::string rising = settings.RisingColor.value_or("");
  const std::string falling = settings.FallingColor.value_or("");
  const std::string fixed = settings.Color.value_or("");
  const bool by_direction = settings.ColorByDirection;
  const auto color_of = [&](double previous, double current) {
    if (!by_direction) return fixed;
    // An unchanged value counts as rising.
    return previous <= current ? rising : falling;
  };
  // The values are indexed from start, so both bounds are shifted by it: in the example above,
  // candle 100 becomes index 20.
  for (Segment& segment :
       Averages::Line(tail, values, static_cast<size_t>(std::max<int64_t>(from - start, 0)),
                      static_cast<size_t>(to - start), color_of, settings.LineWidth)) {
    builder.Add(std::move(segment));
  }
  return builder.Build();
}

}  // namespace vc::core
