#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vc::ibkr {

// The option chain parameters of one exchange for an underlying, as one option-parameters
// callback delivers them.
struct TwsOptionParameters {
  std::string Exchange;
  int32_t UnderlyingConId = 0;
  std::string TradingClass;
  std::string Multiplier;
  std::vector<std::string> Expirations;  // "yyyyMMdd", in the order received
  std::vector<double> Strikes;           // in the order received

  // Element by element; NaN strikes equal NaN.
  bool operator==(const TwsOptionParameters& other) const;
};

// "TwsOptionParameters { Exchange = CME, ..., Expirations = [20240621, 20240920], Strikes =
// [5000, 5012,5] }" with numbers in the current locale.
std::string ToString(const TwsOptionParameters& parameters);

}  // namespace vc::ibkr
