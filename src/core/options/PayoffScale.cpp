/*
 * Derives chart axes from a payoff curve and reads profits off it. PriceRange and ProfitAtPrice
 * expect the points in ascending price order; ProfitRange does not depend on the order. An empty
 * curve gives a zero range or profit before any point is touched.
 */
#include "core/options/PayoffScale.h"

#include <algorithm>
#include <cmath>

namespace vc::core::PayoffScale {

Range PriceRange(std::span<const PayoffPoint> curve) {
  if (curve.empty()) return {};
  return {curve.front().Price, curve.back().Price};
}

Range ProfitRange(std::span<const PayoffPoint> curve) {
  if (curve.empty()) return {};
  const auto [lowest, highest] = std::ranges::minmax_element(
      curve, [](const PayoffPoint& a, const PayoffPoint& b) { return a.Profit < b.Profit; });
  const double low = std::min(lowest->Profit, 0.0);
  const double high = std::max(highest->Profit, 0.0);
  // Profits from -50 to 200 get a pad of 25 and the range -75 to 225; a curve flat at 0 gets the
  // minimum pad and spans -1 to 1.
  const double pad = std::max(1.0, (high - low) / 10);
  return {low - pad, high + pad};
}

std::vector<double> Ticks(double min, double max, int count) {
  std::vector<double> ticks;
  const double span = max - min;
  if (count < 1 || !std::isfinite(span) || !(span > 0)) return ticks;
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // From 93 to 107 with count 4, raw is 3.5, power 1 and step 5, so the values are 95, 100 and
  // 105.
  const double ratio = raw / power;
  const double step = ratio < 1.5   ? power
                      : ratio < 3.5 ? 2 * power
                      : ratio < 7.5 ? 5 * power
                                    : 10 * power;
  // At extreme magnitudes the power of ten can underflow to 0 or the step can overflow; neither
  // works as a divisor below.
  if (!std::isfinite(step) || !(step > 0)) return ticks;
  const double first = std::ceil(min / step);
  // Counted rather than accumulated: a step lost against a huge value cannot stall the loop.
  const int most = 2 * count + 2;
  for (int i = 0; i < most; ++i) {
    double value = (first + i) * step;
    if (!(value <= max)) break;
    if (std::fabs(value) < step / 1'000'000) value = 0;
    ticks.push_back(value);
  }
  return ticks;
}

double ProfitAtPrice(std::span<const PayoffPoint> curve, double price) {
  if (curve.empty()) return 0;
  for (size_t i = 1; i < curve.size(); ++i) {
    const PayoffPoint& point = curve[i];
    if (point.Price < price) continue;
    const PayoffPoint& previous = curve[i - 1];
    const double step = point.Price - previous.Price;
    // Two points at the same price would divide by zero, so the later one's profit is taken.
    if (!(step > 0)) return point.Profit;
    // Between (90, -100) and (110, 300), a price of 95 gives -100 + 400 x 5 / 20 = 0.
    return previous.Profit + (point.Profit - previous.Profit) * (price - previous.Price) / step;
  }
  return curve.back().Profit;
}

}  // namespace vc::core::PayoffScale
