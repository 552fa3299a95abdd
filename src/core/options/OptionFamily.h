#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vc::core {

// One option family of an underlying, as the broker's option-parameter request describes it.
struct OptionFamily {
  std::string Exchange;
  std::string TradingClass;
  double Multiplier = 100;
  std::vector<std::string> Expirations;  // "yyyyMMdd", in ordinal order
  std::vector<double> Strikes;           // distinct, above 0, ascending

  bool operator==(const OptionFamily& other) const;
};

std::string ToString(const OptionFamily& family);

namespace OptionFamilies {

// The family to use for an underlying: among those on the preferred exchange (all when none is
// there), the one whose trading class is the symbol, else the one with the most expirations.
// Texts compare ignoring case.
std::optional<OptionFamily> Pick(std::string_view underlying,
                                 std::span<const OptionFamily> families,
                                 std::string_view preferred_exchange);

}  // namespace OptionFamilies

}  // namespace vc::core
