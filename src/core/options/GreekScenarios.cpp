/*
 * Estimates the money result of one market shock applied to the whole book, summing a second-order
 * price term and a linear volatility term per position.
 */
#include "core/options/GreekScenarios.h"

#include "core/options/PortfolioGreeks.h"

namespace vc::core {

double GreekScenarios::ProfitAndLoss(std::span<const OptionPosition> positions, double move_percent,
                                     double volatility_points) {
  double total = 0;
  for (const OptionPosition& position : positions) {
    const std::optional<PositionExposure> exposure = PortfolioGreeks::ExposureOf(position);
    if (!exposure) continue;
    // The percentage applies to each position's own underlying: 2 at a price of 500 is a move of
    // 10.
    const double move = move_percent * position.Greeks->UnderlyingPrice / 100;
    total += move * (0.5 * exposure->GammaUnits * move) + move * exposure->DeltaUnits +
             volatility_points * exposure->Vega;
  }
  return total;
}

}  // namespace vc::core
