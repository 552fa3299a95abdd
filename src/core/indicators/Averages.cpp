/*
 * Computes averages and deviations over candle closes and turns such series into line segments.
 * Each series starts as a list of NaN with one element per candle, and values are filled in from
 * the first full window on. Line skips the NaN elements, so a series can go to it without trimming
 * its start.
 */
#include "core/indicators/Averages.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vc::core {

std::vector<double> Averages::Nan(size_t count) {
  return std::vector<double>(count, std::numeric_limits<double>::quiet_NaN());
}

std::vector<double> Averages::Simple(Candles candles, int period) {
  std::vector<double> values = Nan(candles.size());
  if (period < 1) return values;
  const size_t length = static_cast<size_t>(period);
  // A list shorter than the period never enters the loop and stays all NaN. Each window is summed
  // afresh, so the cost grows with period times candles, but no rounding error is carried from one
  // value to the next.
  for (size_t i = length - 1; i < candles.size(); ++i) {
    double sum = 0;
    for (size_t j = 0; j < length; ++j) sum += candles[i - j].Close;
    values[i] = sum / period;
  }
  return values;
}

std::vector<double> Averages::Exponential(Candles candles, int period) {
  std::vector<double> values = Nan(candles.size());
  if (period < 1 || candles.size() < static_cast<size_t>(period)) return values;
  const size_t length = static_cast<size_t>(period);
  double sum = 0;
  for (size_t i = 0; i < length; ++i) sum += candles[i].Close;
  values[length - 1] = sum / period;
  // In double: a stored period of the int maximum must not overflow.
  const double alpha = 2.0 / (static_cast<double>(period) + 1);
  for (size_t j = length; j < candles.size(); ++j) {
    // Period 3 gives an alpha of 0.5: closes 2, 4, 6 seed the value 4, and a next close of 8 moves
    // it to 4 + 0.5 * 4 = 6. Each value builds on the last, so a NaN close turns all later values
    // into NaN.
    values[j] = values[j - 1] + alpha * (candles[j].Close - values[j - 1]);
  }
  return values;
}

std::vector<double> Averages::StandardDeviation(Candles candles, std::span<const double> means,
                                                int period) {
  std::vector<double> values = Nan(candles.size());
  if (period < 1) return values;
  const size_t length = static_cast<size_t>(period);
  const size_t end = std::min(candles.size(), means.size());
  // Candles beyond the end of the means stay NaN, as do those whose mean is NaN. Closes 2, 4, 6
  // around a mean of 4 give sqrt(8 / 3), about 1.63.
  for (size_t i = length - 1; i < end; ++i) {
    double sum = 0;
    for (size_t j = 0; j < length; ++j) {
      const double difference = candles[i - j].Close - means[i];
      sum += difference * difference;
    }
    values[i] = std::sqrt(sum / period);
  }
  return values;
}

std::vector<Segment> Averages::Line(Candles candles, std::span<const double> values, size_t from,
                                    size_t to, const ColorOf& color_of, double width) {
  std::vector<Segment> segments;
  const size_t end = std::min({to + 1, candles.size(), values.size()});
  // Each segment reaches back to i - 1, so the first possible one ends at candle 1.
  for (size_t i = std::max<size_t>(from, 1); i < end; ++i) {
    const double previous = values[i - 1];
    const double current = values[i];
    if (std::isnan(previous) || std::isnan(current)) continue;
    segments.push_back(Segment{.StartTime = candles[i - 1].OpenTime,
                               .StartPrice = previous,
                               .EndTime = candles[i].OpenTime,
                               .EndPrice = current,
                               .Color = color_of(previous, current),
                               .Width = width,
                               .Dashed = false,
                               .Label = ""});
  }
  return segments;
}

}  // namespace vc::core
