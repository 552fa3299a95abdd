#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/indicators/Overlay.h"
#include "core/marketdata/FootprintCandle.h"

namespace vc::core {

// Series arithmetic over the closes of a candle list, for the lines drawn over the candles. Every
// series has one element per candle, oldest first; NaN means no value at that candle.
class Averages {
 public:
  using Candles = std::span<const FootprintCandle>;
  // The colour of the segment from `previous` to `current`.
  using ColorOf = std::function<std::string(double previous, double current)>;

  static std::vector<double> Nan(size_t count);
  // Each window summed newest first; a NaN close spoils every window that holds it. A value
  // depends on its own window only, so a pass over the tail of a list gives the same doubles.
  static std::vector<double> Simple(Candles candles, int period);
  // Seeded with the mean of the first `period` closes; a period of 1 reproduces the closes.
  static std::vector<double> Exponential(Candles candles, int period);
  // The population deviation of each window of closes around means[i].
  static std::vector<double> StandardDeviation(Candles candles, std::span<const double> means,
                                               int period);
  // The segments joining values[i - 1] and values[i] at the candles' open times, for i from
  // max(from, 1) to `to`; a NaN at either end leaves the step out.
  static std::vector<Segment> Line(Candles candles, std::span<const double> values, size_t from,
                                   size_t to, const ColorOf& color_of, double width);
};

}  // namespace vc::core
