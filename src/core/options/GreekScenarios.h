#pragma once

#include <span>

#include "core/options/OptionPosition.h"

namespace vc::core::GreekScenarios {

// The approximate profit or loss, in money, of the positions when every underlying moves by
// move_percent (2 is +2 %) and implied volatility by volatility_points (5 is five points higher):
// delta and gamma for the move, vega for the volatility; time is left out. Positions without
// greeks add nothing.
double ProfitAndLoss(std::span<const OptionPosition> positions, double move_percent,
                     double volatility_points);

}  // namespace vc::core::GreekScenarios
