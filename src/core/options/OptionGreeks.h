#pragma once

#include <string>

namespace vc::core {

// The broker model's greeks of one option, per share of the underlying.
struct OptionGreeks {
  double Delta = 0;              // option price change per unit of the underlying
  double Gamma = 0;              // delta change per unit of the underlying
  double Vega = 0;               // option price change per point of implied volatility
  double Theta = 0;              // option price change per calendar day
  double ImpliedVolatility = 0;  // a fraction: 0.25 is 25 %
  double UnderlyingPrice = 0;    // the underlying price the greeks were computed at
  double OptionPrice = 0;        // the model price of the option, per share

  bool operator==(const OptionGreeks& other) const;
};

std::string ToString(const OptionGreeks& greeks);

}  // namespace vc::core
