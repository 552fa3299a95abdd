/*
 * Stores option positions as parallel columns and values their dollar gamma at a given index
 * price. Add works out the parts that depend only on the contract; DollarGamma and SignedTotal
 * then scale the index price to the chain's own price and finish the formula, for one row or for
 * the signed sum.
 */
#include "core/options/GammaPositions.h"

#include <cmath>

namespace vc::core::GammaCalculation {
namespace {

constexpr double kSqrtTwoPi = 2.5066282746310002;

}  // namespace

void Positions::Add(double strike, double years, double volatility, double open_interest,
                    double sign) {
  strikes_.push_back(strike);
  years_.push_back(years);
  volatility_.push_back(volatility);
  open_interest_.push_back(open_interest);
  sign_.push_back(sign);
  const double deviation = std::sqrt(years) * volatility;
  inverse_deviation_.push_back(1.0 / deviation);
  // Splitting ln(S/K) lets the price enter later as ln S alone. Strike 100, 0.25 years and
  // volatility 0.2 give a deviation of 0.1 and an offset of about -46.00; at S = 100, d1 is 46.05
  // - 46.00 = 0.05.
  d1_offset_.push_back((volatility * 0.5 * volatility * years - std::log(strike)) / deviation);
  weight_.push_back(open_interest / deviation);
}

void Positions::Reserve(size_t count) {
  for (std::vector<double>* column : {&strikes_, &years_, &volatility_, &open_interest_, &sign_,
                                      &inverse_deviation_, &d1_offset_, &weight_}) {
    column->reserve(count);
  }
}

double Positions::DollarGamma(size_t row, double index_price) const {
  const double s = index_price * scale_;
  // Written as a negation so that NaN also returns 0 and never reaches the logarithm.
  if (!(s > 0)) return 0;
  const double d1 = std::log(s) * inverse_deviation_[row] + d1_offset_[row];
  return std::exp(-0.5 * d1 * d1) / kSqrtTwoPi * weight_[row] * ContractMultiplier * s * 0.01;
}

double Positions::SignedTotal(double index_price) const {
  const double s = index_price * scale_;
  if (!(s > 0)) return 0;
  const double log_s = std::log(s);
  const size_t count = strikes_.size();
  const double* inverse_deviation = inverse_deviation_.data();
  const double* d1_offset = d1_offset_.data();
  const double* weight = weight_.data();
  const double* sign = sign_.data();
  double total = 0;
  for (size_t i = 0; i < count; ++i) {
    const double d1 = log_s * inverse_deviation[i] + d1_offset[i];
    total += std::exp(-0.5 * d1 * d1) * weight[i] * sign[i];
  }
  // Factors common to the rows are applied once, after the loop.
  return total / kSqrtTwoPi * ContractMultiplier * s * 0.01;
}

}  // namespace vc::core::GammaCalculation
