#pragma once

#include <span>
#include <vector>

#include "core/options/StrategyPayoff.h"

// The scales of a payoff chart: the price and profit ranges of a curve, rounded axis values and
// the profit at any price along the curve.
namespace vc::core::PayoffScale {

struct Range {
  double Low = 0;
  double High = 0;

  double Span() const { return High - Low; }
  bool operator==(const Range& other) const = default;
};

// From the first point's price to the last one's.
Range PriceRange(std::span<const PayoffPoint> curve);
// The lowest and highest profit, stretched to take in 0, then widened on both sides by the
// larger of 1 and a tenth of the span; so the zero line always has room above and below it.
Range ProfitRange(std::span<const PayoffPoint> curve);

// Round values from min to max, about count of them, stepping by 1, 2 or 5 times a power of ten.
// Nothing for a span that is not finite and positive or a count below 1; never more than
// 2 x count + 2 values, whatever the magnitudes.
std::vector<double> Ticks(double min, double max, int count);

// The profit at a price, straight between the curve's points; below the first point along the
// first segment, above the last point the last profit. 0 for an empty curve.
double ProfitAtPrice(std::span<const PayoffPoint> curve, double price);

}  // namespace vc::core::PayoffScale
