/*
 * Works out a strategy's profit at expiry over the price of the underlying. That profit is a chain
 * of straight lines bending only at the strikes, so Summary evaluates it at zero and at each
 * strike and needs just the slope above the highest strike to know the rest. Curve builds on
 * Summary's break-evens to choose the points to draw.
 */
#include "core/options/StrategyPayoff.h"

#include <algorithm>
#include <cmath>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// Profits and slopes smaller than this count as zero, which absorbs the rounding left by summing
// the legs.
constexpr double kZero = 1e-9;
constexpr double kSameBreakEven = 1e-7;

// The same crossing can be found both at a key price and by interpolation beside it; the tolerance
// keeps it from being listed twice.
void AddBreakEven(std::vector<double>& list, double price) {
  const bool known = std::ranges::any_of(
      list, [price](double other) { return std::fabs(other - price) < kSameBreakEven; });
  if (!known) list.push_back(price);
}

// Ascending with NaN first, so that a NaN strike can never break the sort's ordering.
void SortAscending(std::vector<double>& values) {
  std::ranges::sort(values,
                    [](double a, double b) { return std::isnan(a) ? !std::isnan(b) : a < b; });
}

void SortDistinct(std::vector<double>& values) {
  SortAscending(values);
  // std::unique compares neighbours only, so the sort has to come first.
  values.erase(std::unique(values.begin(), values.end(), SameDouble), values.end());
}

}  // namespace

bool PayoffPoint::operator==(const PayoffPoint& other) const {
  return SameDouble(Price, other.Price) && SameDouble(Profit, other.Profit);
}

std::string ToString(const PayoffPoint& point) {
  return RecordText("PayoffPoint").Field("Price", point.Price).Field("Profit", point.Profit).Str();
}

bool PayoffSummary::operator==(const PayoffSummary& other) const {
  return SameOptionalDouble(MaxProfit, other.MaxProfit) &&
         SameOptionalDouble(MaxLoss, other.MaxLoss) && UnlimitedProfit == other.UnlimitedProfit &&
         UnlimitedLoss == other.UnlimitedLoss &&
         std::ranges::equal(BreakEvens, other.BreakEvens, SameDouble) &&
         SameDouble(NetPremium, other.NetPremium);
}

std::string ToString(const PayoffSummary& summary) {
  return RecordText("PayoffSummary")
      .Field("MaxProfit", summary.MaxProfit)
      .Field("MaxLoss", summary.MaxLoss)
      .Field("UnlimitedProfit", summary.UnlimitedProfit)
      .Field("UnlimitedLoss", summary.UnlimitedLoss)
      .Raw("BreakEvens", RecordValueText(summary.BreakEvens))
      .Field("NetPremium", summary.NetPremium)
      .Str();
}

double StrategyPayoff::Intrinsic(const StrategyLeg& leg, double underlying_price) {
  return leg.Right == OptionRight::Call ? std::max(underlying_price - leg.Strike, 0.0)
                                        : std::max(leg.Strike - underlying_price, 0.0);
}

double StrategyPayoff::ProfitAt(std::span<const StrategyLeg> legs, double underlying_price) {
  double total = 0;
  for (const StrategyLeg& leg : legs) {
    // A leg without a price counts as free. For a put sold at strike 100 for 3 and one bought at
    // 95 for 1, multiplier 100, a price of 95 gives -200 - 100 = -300, and 100 gives 300 - 100 =
    // 200.
    total += (leg.Quantity * leg.Multiplier) *
             (Intrinsic(leg, underlying_price) - leg.Price.value_or(0));
  }
  return total;
}

double StrategyPayoff::UpperSlope(std::span<const StrategyLeg> legs) {
  double slope = 0;
  for (const StrategyLeg& leg : legs) {
    // Above the highest strike puts are worth nothing and each call gains one point per point, so
    // only calls add to the slope.
    if (leg.Right == OptionRight::Call) slope += leg.Quantity * leg.Multiplier;
  }
  return slope;
}

std::vector<double> StrategyPayoff::KeyPrices(std::span<const StrategyLeg> legs) {
  // Zero is the lowest price the underlying can reach, so the extremes must be looked for there as
  // well as at the strikes.
  std::vector<double> prices{0.0};
  for (const StrategyLeg& leg : legs) prices.push_back(leg.Strike);
  SortDistinct(prices);
  return prices;
}

bool StrategyPayoff::FlatZeroAround(std::span<const double> profits, size_t index) {
  return (index > 0 && std::fabs(profits[index - 1]) < kZero) ||
         (index + 1 < profits.size() && std::fabs(profits[index + 1]) < kZero);
}

std::vector<double> StrategyPayoff::BreakEvens(std::span<const double> key_prices,
                                               std::span<const double> profits,
                                               double upper_slope) {
  std::vector<double> result;
  const size_t count = std::min(key_prices.size(), profits.size());
  for (size_t i = 0; i < count; ++i) {
    const double p = key_prices[i];
    const double v = profits[i];
    // A key price with zero profit counts only when neither neighbour is zero too; along a flat
    // stretch at zero there is no single break-even.
    if (std::fabs(v) < kZero && p > 0 && !FlatZeroAround(profits.first(count), i)) {
      AddBreakEven(result, p);
    }
    if (i + 1 < count && v * profits[i + 1] < 0) {
      // Interpolates along the straight line: from -300 at 95 to 200 at 100 the crossing is 95 +
      // 300 / 500 * 5 = 98.
      AddBreakEven(result, p + (-v / (profits[i + 1] - v)) * (key_prices[i + 1] - p));
    }
  }
  // Past the last strike the line goes on forever, and it meets zero only if it runs against the
  // sign of the last profit. A call bought at strike 100 for 3 has -300 there and slope 100,
  // giving 103.
  if (count > 0 && std::fabs(upper_slope) > kZero && profits[count - 1] * upper_slope < 0) {
    AddBreakEven(result, key_prices[count - 1] - profits[count - 1] / upper_slope);
  }
  SortAscending(result);
  return result;
}

PayoffSummary StrategyPayoff::Summary(std::span<const StrategyLeg> legs) {
  PayoffSummary summary;
  if (legs.empty()) return summary;
  const std::vector<double> prices = KeyPrices(legs);
  std::vector<double> profits;
  profits.reserve(prices.size());
  for (const double price : prices) profits.push_back(ProfitAt(legs, price));
  const double slope = UpperSlope(legs);
  // Only the upper side can be unlimited, since the price stops at zero below. Otherwise the
  // extremes lie at key prices, as lines between them cannot exceed their ends.
  if (slope > kZero) {
    summary.UnlimitedProfit = true;
  } else {
    summary.MaxProfit = std::ranges::max(profits);
  }
  if (slope < -kZero) {
    summary.UnlimitedLoss = true;
  } else {
    // The lowest profit with its sign, so a loss is negative here, unlike the positive MaxLoss()
    // of PutCreditSpreadPlan.
    summary.MaxLoss = std::ranges::min(profits);
  }
  summary.BreakEvens = BreakEvens(prices, profits, slope);
  for (const StrategyLeg& leg : legs) summary.NetPremium += leg.Premium().value_or(0);
  return summary;
}

std::vector<PayoffPoint> StrategyPayoff::Curve(std::span<const StrategyLeg> legs, double spot) {
  if (legs.empty()) return {};
  std::vector<double> points;
  for (const StrategyLeg& leg : legs) points.push_back(leg.Strike);
  // Break-evens become points of their own so that the drawn line has a point where it crosses
  // zero.
  for (const double break_even : Summary(legs).BreakEvens) points.push_back(break_even);
  if (spot > 0) points.push_back(spot);

  const double smallest = std::ranges::min(points);
  const double largest = std::ranges::max(points);
  double lo = std::max(smallest * 0.96, 0.0);
  double hi = largest * 1.04;
  // With points 95, 98 and 100 and spot 100, the 4 % bounds are 91.2 and 104; the margin of 5
  // widens them to 90 and 105. Without a spot the margin is taken from the upper bound.
  const double margin = 0.05 * (spot > 0 ? spot : hi);
  lo = std::max(std::min(lo, smallest - margin), 0.0);
  hi = std::max(hi, largest + margin);

  std::vector<double> prices{lo, hi};
  for (const double point : points) {
    // The bounds are in the list already, so only points strictly between them are added.
    if (point > lo && point < hi) prices.push_back(point);
  }
  SortDistinct(prices);
  std::vector<PayoffPoint> curve;
  curve.reserve(prices.size());
  for (const double price : prices) curve.push_back({price, ProfitAt(legs, price)});
  return curve;
}

}  // namespace vc::core
