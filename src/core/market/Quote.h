#pragma once

#include <optional>
#include <string>

namespace vc::core {

// The current price of a watched symbol and the close of its previous session.
struct Quote {
  double Price = 0;
  double PreviousClose = 0;

  // The change against the previous close in percent; none without a positive close.
  std::optional<double> ChangePercent() const;

  bool operator==(const Quote& other) const;
};

// "Quote { Price = 5000, PreviousClose = 4950, ChangePercent = 1.0101010101010102 }"
std::string ToString(const Quote& quote);

}  // namespace vc::core
