#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vc::core::GammaCalculation {

// Shares per option contract.
inline constexpr double ContractMultiplier = 100;

// The contracts selected from one chain as parallel arrays, one entry per contract, with what
// the dollar gamma needs that does not depend on the price worked out once when a contract is
// added: a revaluation at another price then costs one exponential per contract.
class Positions {
 public:
  // scale turns an index price into this chain's underlying price: 1 for the index chain, ETF
  // spot ÷ index spot for the ETF chain.
  explicit Positions(double scale = 1.0) : scale_(scale) {}

  // strike in the chain's own points, years to expiry, volatility as a fraction, open interest
  // in contracts, sign +1 for a call and -1 for a put. Years and volatility must be above 0.
  void Add(double strike, double years, double volatility, double open_interest, double sign);
  void Reserve(size_t count);

  size_t Size() const { return strikes_.size(); }
  bool Empty() const { return strikes_.empty(); }
  double Scale() const { return scale_; }
  std::span<const double> Strikes() const { return strikes_; }
  std::span<const double> Years() const { return years_; }
  std::span<const double> Volatility() const { return volatility_; }
  std::span<const double> OpenInterest() const { return open_interest_; }
  std::span<const double> Sign() const { return sign_; }

  // The strike in index points.
  double IndexStrike(size_t row) const { return strikes_[row] / scale_; }
  // Black-Scholes gamma without rates or dividends, as dollars of delta change for a 1 % move of
  // the underlying (S = index price × Scale): gamma × open interest × 100 × S² × 0.01. Never
  // negative; 0 at a price of 0 or below.
  double DollarGamma(size_t row, double index_price) const;
  // Sum of DollarGamma × Sign over every position: calls positive, puts negative.
  double SignedTotal(double index_price) const;

 private:
  double scale_;
  std::vector<double> strikes_;
  std::vector<double> years_;
  std::vector<double> volatility_;
  std::vector<double> open_interest_;
  std::vector<double> sign_;
  // d1 = ln S × inverse_deviation_ + d1_offset_, with deviation v = σ √T and
  // d1_offset_ = (σ² T / 2 − ln K) ÷ v.
  std::vector<double> inverse_deviation_;
  std::vector<double> d1_offset_;
  // open interest ÷ v, so that DollarGamma = φ(d1) × weight × S (100 × 0.01 is 1).
  std::vector<double> weight_;
};

}  // namespace vc::core::GammaCalculation
