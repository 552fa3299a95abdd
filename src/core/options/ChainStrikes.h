#pragma once

#include <optional>
#include <span>
#include <vector>

namespace vc::core::ChainStrikes {

// The distinct strikes above 0, ascending, within strikes_each_side places of the strike nearest
// to the price (the lower one on a tie). Empty without strikes or when the price is not above 0.
std::vector<double> Around(std::span<const double> strikes, double price, int strikes_each_side);

// The strike nearest to the price, as Around picks it.
std::optional<double> AtTheMoney(std::span<const double> strikes, double price);

}  // namespace vc::core::ChainStrikes
