/*
 * Computes averages and oscillators as lists aligned with their input, marking indices without a
 * value as NaN. The functions share no state and can feed one another, for example a Stochastic
 * over an RSI, so each has its own rule for NaN input: Ema steps over it, Sma and Stochastic blank
 * the windows that hold it, and Rsi carries it on to the end.
 */
#include "core/indicators/OscillatorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/util/Errors.h"

namespace vc::core {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// A window range within this many ulps of its values' magnitude is rounding noise.
constexpr double kFlatUlps = 64;

void RequirePositive(int period, const char* what) {
  if (period < 1) {
    throw ArgumentError(std::string("El periodo ") + what + " debe ser al menos 1, no " +
                        std::to_string(period));
  }
}

// A zero loss is split off because gain / loss would divide by zero. Gain 3 and loss 1 give 100 -
// 100 / 4 = 75. A NaN loss counts as != 0, so the result is NaN too.
double RsiOf(double gain, double loss) {
  if (loss != 0) return 100 - 100 / (gain / loss + 1);
  return gain == 0 ? 50 : 100;
}

}  // namespace

// With period 3, the values 1, 2, 3, 5 give NaN, NaN, 2 and then 2 * 0.5 + 5 * 0.5 = 3.5. A period
// below 1 does not throw: count never equals it, so the whole result stays NaN.
std::vector<double> OscillatorMath::Ema(std::span<const double> values, int period) {
  std::vector<double> result(values.size(), kNan);
  // In double: a stored period of the int maximum must not overflow.
  const double alpha = 2.0 / (static_cast<double>(period) + 1);
  double sum = 0;
  int count = 0;
  bool seeded = false;
  double average = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const double value = values[i];
    if (std::isnan(value)) continue;
    if (!seeded) {
      sum += value;
      // Indices before the seed is complete keep their NaN; the one that completes it gets the
      // plain mean.
      if (++count != period) continue;
      average = sum / period;
      seeded = true;
    } else {
      average = average * (1 - alpha) + value * alpha;
    }
    result[i] = average;
  }
  return result;
}

std::vector<double> OscillatorMath::Sma(std::span<const double> values, int period) {
  RequirePositive(period, "de la media");
  std::vector<double> result(values.size(), kNan);
  const size_t length = static_cast<size_t>(period);
  // The first full window ends at length - 1, which cannot wrap because period is at least 1 here.
  // A list shorter than the period skips the loop and stays NaN.
  for (size_t i = length - 1; i < values.size(); ++i) {
    double sum = 0;
    bool gap = false;
    // Each window is summed afresh, so a NaN spoils just the windows that contain it; a running
    // sum would stay NaN from then on.
    for (size_t k = i + 1 - length; k <= i && !gap; ++k) {
      gap = std::isnan(values[k]);
      sum += values[k];
    }
    if (!gap) result[i] = sum / period;
  }
  return result;
}

std::vector<double> OscillatorMath::Rsi(std::span<const double> values, int period) {
  if (period < 0) {
    throw ArgumentError("El periodo del RSI no puede ser negativo: " + std::to_string(period));
  }
  std::vector<double> result(values.size(), kNan);
  const size_t length = static_cast<size_t>(period);
  // The seed takes period differences and so period + 1 values; with period 14 the first result is
  // at index 14.
  if (length >= values.size()) return result;
  double gains = 0;
  double losses = 0;
  for (size_t k = 1; k <= length; ++k) {
    const double d = values[k] - values[k - 1];
    if (d > 0) {
      gains += d;
    } else {
      // Subtracting d adds the size of the fall. A NaN difference also lands here and makes the
      // seed, and with it the later results, NaN.
      losses -= d;
    }
  }
  double average_gain = gains / period;
  double average_loss = losses / period;
  result[length] = RsiOf(average_gain, average_loss);
  for (size_t k = length + 1; k < values.size(); ++k) {
    const double d = values[k] - values[k - 1];
    // NaN is let through on purpose: d > 0 alone would turn a gap into a change of 0 and hide it.
    const double gain = d > 0 || std::isnan(d) ? d : 0;
    const double loss = -d > 0 || std::isnan(d) ? -d : 0;
    // The old average weighs period - 1 parts and the new change one: with period 14, average 1
    // and gain 15 it becomes (13 + 15) / 14 = 2.
    average_gain = (average_gain * (period - 1) + gain) / period;
    average_loss = (average_loss * (period - 1) + loss) / period;
    result[k] = RsiOf(average_gain, average_loss);
  }
  return result;
}

std::vector<double> OscillatorMath::Stochastic(std::span<const double> values,
                                               std::span<const double> highs,
                                               std::span<const double> lows, int period) {
  RequirePositive(period, "del estocástico");
  if (highs.size() != values.size() || lows.size() != values.size()) {
    throw ArgumentError("Los máximos y mínimos del estocástico no tienen la longitud de la serie");
  }
  std::vector<double> result(values.size(), kNan);
  const size_t length = static_cast<size_t>(period);
  for (size_t i = length - 1; i < values.size(); ++i) {
    double highest = -std::numeric_limits<double>::infinity();
    double lowest = std::numeric_limits<double>::infinity();
    bool gap = false;
    for (size_t k = i + 1 - length; k <= i && !gap; ++k) {
      gap = std::isnan(highs[k]) || std::isnan(lows[k]);
      highest = std::max(highest, highs[k]);
      lowest = std::min(lowest, lows[k]);
    }
    // A gap ends the scan early, so highest and lowest may be incomplete and must not be used.
    if (gap || std::isnan(values[i])) continue;
    const double range = highest - lowest;
    // Values equal in exact arithmetic (an RSI over unchanged closes) may differ in their last
    // bits; such a range is flat. The RSI rounds on its scale of 100, so near 0 its noise is some
    // tens of ulps of the values themselves.
    const double noise = kFlatUlps * std::numeric_limits<double>::epsilon() *
                         std::max(std::fabs(highest), std::fabs(lowest));
    // The flat case also avoids dividing by zero. With lowest 10, highest 20 and value 15 the
    // result is 50; a value outside the range is not clamped.
    result[i] = range <= noise ? 50 : (values[i] - lowest) / range * 100;
  }
  return result;
}

}  // namespace vc::core
