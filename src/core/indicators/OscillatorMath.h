#pragma once

#include <span>
#include <vector>

namespace vc::core {

// Series arithmetic of the oscillator panels over plain lists of doubles, oldest first. Every
// result is a new list as long as the input; NaN means no value at that index.
class OscillatorMath {
 public:
  // Exponential average seeded with the mean of the first `period` non-NaN values; NaN inputs
  // are stepped over and keep a NaN output.
  static std::vector<double> Ema(std::span<const double> values, int period);
  // Simple average; a window that holds a NaN gives NaN. Throws ArgumentError for a period below 1.
  static std::vector<double> Sma(std::span<const double> values, int period);
  // Wilder's relative strength index, 0 to 100; 50 on a flat seed, 100 without losses. Throws
  // ArgumentError for a negative period.
  static std::vector<double> Rsi(std::span<const double> values, int period);
  // %K of values against the highest high and lowest low of the last `period` elements, 50 when
  // they are equal or differ only by rounding noise (64 ulps of their magnitude). Throws
  // ArgumentError for a period below 1 or lists of different lengths.
  static std::vector<double> Stochastic(std::span<const double> values,
                                        std::span<const double> highs, std::span<const double> lows,
                                        int period);
};

}  // namespace vc::core
