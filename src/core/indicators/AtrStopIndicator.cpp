/*
 * Turns a candle list into a line that trails the closes at a multiple of the average true range.
 * ComputeClosed and ComputeLive choose which steps to draw and pass them to Build, which calls
 * Compute for the stop and side at each candle, and Compute calls Atr for the distances. Each stop
 * depends on the one before it, so both paths recompute from the first candle, even when a single
 * segment is wanted.
 */
#include "core/indicators/AtrStopIndicator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/util/LocaleNumber.h"

namespace vc::core {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

std::string AtrStopIndicator::Describe(const IndicatorSettings& settings) const {
  const AtrStopSettings* typed = settings.As<AtrStopSettings>();
  if (!typed) return {};
  return "(" + std::to_string(typed->Period) + ", " +
         LocaleNumber::Custom(typed->Multiplier, "0.##") + ")";
}

// With no closed candles the last index becomes -1, and Build then returns an overlay without
// segments.
OverlayPtr AtrStopIndicator::ComputeClosed(const IndicatorInput& input,
                                           const AtrStopSettings& settings) const {
  const auto& closed = input.Closed();
  const Averages::Candles candles(closed.begin(), closed.size());
  return Build(candles, settings, 1, static_cast<int64_t>(candles.size()) - 1);
}

// Draws just the step from the last closed candle to the last one in the list. Two candles are
// needed for that step; the earlier ones come from ComputeClosed.
OverlayPtr AtrStopIndicator::ComputeLive(const IndicatorInput& input,
                                         const AtrStopSettings& settings) const {
  const Averages::Candles candles(input.Candles());
  const int64_t n = static_cast<int64_t>(candles.size());
  if (n < 2) return Overlay::Empty();
  return Build(candles, settings, n - 1, n - 1);
}

std::vector<double> AtrStopIndicator::Atr(Averages::Candles candles, int period) {
  std::vector<double> atr(candles.size(), kNaN);
  if (period < 1 || candles.size() < static_cast<size_t>(period)) return atr;
  // The first candle has no previous close, so its range is high minus low. Later ones also count
  // a gap: high 12, low 10 after a close of 7 gives 5, not 2.
  const auto true_range = [&](size_t i) {
    const double range = candles[i].High - candles[i].Low;
    if (i == 0) return range;
    const double previous = candles[i - 1].Close;
    return std::max(
        {range, std::abs(candles[i].High - previous), std::abs(candles[i].Low - previous)});
  };
  const size_t p = static_cast<size_t>(period);
  double sum = 0;
  for (size_t i = 0; i < p; ++i) sum += true_range(i);
  atr[p - 1] = sum / period;
  for (size_t i = p; i < candles.size(); ++i) {
    // The seed at index period - 1 is a plain mean; from there each new range weighs 1 / period.
    // With period 3, a previous value of 4 and a range of 7 give (2 * 4 + 7) / 3 = 5.
    atr[i] = ((period - 1) * atr[i - 1] + true_range(i)) / period;
  }
  return atr;
}

AtrStopIndicator::Stops AtrStopIndicator::Compute(Averages::Candles candles, int period,
                                                  double multiplier) {
  const int p = std::max(period, 1);
  const size_t start = static_cast<size_t>(p - 1);
  Stops stops{std::vector<double>(candles.size(), kNaN), std::vector<bool>(candles.size(), false)};
  if (start >= candles.size()) return stops;
  const std::vector<double> atr = Atr(candles, p);
  // No stop exists yet to tell the side, so the first one follows the last close-to-close move; a
  // tie, or a period of 1, starts long.
  bool is_long = start == 0 || candles[start].Close >= candles[start - 1].Close;
  const double first_distance = multiplier * atr[start];
  stops.Stop[start] =
      is_long ? candles[start].Close - first_distance : candles[start].Close + first_distance;
  stops.Long[start] = is_long;
  for (size_t i = start + 1; i < candles.size(); ++i) {
    const double close = candles[i].Close;
    const double distance = multiplier * atr[i];
    const double previous = stops.Stop[i - 1];
    double stop = 0;
    // With a distance of 6, a long stop at 100 and a close of 110 move the stop to 104. A close of
    // 107 would give 101, so it stays at 104. A close of 103 lies below it: the side turns short
    // and the stop restarts at 103 + 6 = 109.
    if (is_long) {
      if (previous > close) {
        is_long = false;
        stop = close + distance;
      } else {
        stop = std::max(previous, close - distance);
      }
    } else if (close > previous) {
      is_long = true;
      stop = close - distance;
    } else {
      stop = std::min(previous, close + distance);
    }
    stops.Stop[i] = stop;
    stops.Long[i] = is_long;
  }
  return stops;
}

OverlayPtr AtrStopIndicator::Build(Averages::Candles candles, const AtrStopSettings& settings,
                                   int64_t from, int64_t to) {
  OverlayBuilder builder;
  if (to < 1) return builder.Build();
  const Stops stops = Compute(candles, settings.Period, settings.Multiplier);
  const std::string long_color = settings.LongColor.value_or("");
  const std::string short_color = settings.ShortColor.value_or("");
  for (int64_t k = std::max<int64_t>(from, 1); k <= to; ++k) {
    const size_t i = static_cast<size_t>(k);
    if (std::isnan(stops.Stop[i - 1]) || std::isnan(stops.Stop[i])) continue;
    // On a turn the stop jumps to the other side of the price, so joining the two values would
    // draw a line through the candles.
    if (stops.Long[i] != stops.Long[i - 1]) continue;
    builder.Add(Segment{candles[i - 1].OpenTime, stops.Stop[i - 1], candles[i].OpenTime,
                        stops.Stop[i], stops.Long[i] ? long_color : short_color,
                        static_cast<double>(settings.LineWidth), false, ""});
  }
  return builder.Build();
}

}  // namespace vc::core
