#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/options/StrategyLeg.h"

namespace vc::core {

struct PayoffPoint {
  double Price = 0;   // underlying price at expiry
  double Profit = 0;  // profit or loss of all legs there, in money

  bool operator==(const PayoffPoint& other) const;
};

std::string ToString(const PayoffPoint& point);

struct PayoffSummary {
  std::optional<double> MaxProfit;  // none when unlimited or without legs
  std::optional<double> MaxLoss;    // the lowest profit (negative for a loss); none likewise
  bool UnlimitedProfit = false;
  bool UnlimitedLoss = false;
  std::vector<double> BreakEvens;  // ascending
  double NetPremium = 0;           // unpriced legs count 0; positive is a net debit

  bool operator==(const PayoffSummary& other) const;
};

std::string ToString(const PayoffSummary& summary);

// The payoff at expiry of a set of legs; no discounting, no fees.
namespace StrategyPayoff {

// Value of one share of the option at expiry.
double Intrinsic(const StrategyLeg& leg, double underlying_price);
// Profit of all legs at expiry, in money, an unpriced leg counted as bought at 0.
double ProfitAt(std::span<const StrategyLeg> legs, double underlying_price);
// Money per unit of price above the highest strike: the calls' quantity times multiplier.
double UpperSlope(std::span<const StrategyLeg> legs);
// 0 and every strike, distinct and ascending: the payoff is linear between neighbours.
std::vector<double> KeyPrices(std::span<const StrategyLeg> legs);
// Where the payoff crosses zero, ascending: exact zeros at key prices above 0 that are no part
// of a flat stretch at zero, sign changes between key prices and the crossing above the last.
std::vector<double> BreakEvens(std::span<const double> key_prices, std::span<const double> profits,
                               double upper_slope);
// Whether a neighbour of profits[index] is zero too.
bool FlatZeroAround(std::span<const double> profits, size_t index);
PayoffSummary Summary(std::span<const StrategyLeg> legs);
// The vertices of the payoff, enough to draw it exactly with straight segments, from a little
// below the lowest point of interest to a little above the highest, never below price 0. A spot
// of 0 or less means none is known.
std::vector<PayoffPoint> Curve(std::span<const StrategyLeg> legs, double spot);

}  // namespace StrategyPayoff

}  // namespace vc::core
