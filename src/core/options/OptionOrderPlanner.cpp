/*
 * Reduces the legs of a strategy to one order with whole ratios, and rounds prices to their tick.
 * Build returns at the first broken rule, so the order of the checks decides which text the user
 * sees and lets later steps rely on earlier ones: a non-empty list, equal multipliers, a price on
 * each leg. It also relies on OptionStrategy holding no leg of quantity 0, since it divides by the
 * common divisor of the quantities.
 */
#include "core/options/OptionOrderPlanner.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/util/Rounding.h"

namespace vc::core {
namespace {

bool SameKind(const StrategyLeg& leg, const StrategyLeg& first) {
  // A NaN multiplier never matches, not even its own.
  return leg.Underlying == first.Underlying && leg.SecType == first.SecType &&
         leg.Currency == first.Currency && leg.Multiplier == first.Multiplier;
}

}  // namespace

OptionOrderPlanResult OptionOrderPlanner::Build(const OptionStrategy& strategy,
                                                int32_t max_contracts) {
  const std::vector<StrategyLeg>& legs = strategy.Legs();
  if (legs.empty()) return Fail("La estrategia esta vacia");
  if (legs.size() > static_cast<size_t>(MaxLegs)) {
    return Fail("Una orden admite como mucho " + std::to_string(MaxLegs) + " patas");
  }
  const StrategyLeg& first = legs.front();
  for (const StrategyLeg& leg : legs) {
    if (!SameKind(leg, first)) {
      return Fail("Todas las patas deben ser del mismo subyacente, tipo, divisa y multiplicador");
    }
  }
  if (legs.size() > 1) {
    for (const StrategyLeg& leg : legs) {
      if (leg.Exchange != first.Exchange) {
        return Fail("Todas las patas del combinado deben cotizar en la misma bolsa");
      }
    }
  }
  for (const StrategyLeg& leg : legs) {
    if (!leg.Price)
      return Fail("Falta el precio de alguna pata: IBKR aun no ha enviado cotizacion");
  }
  // Starting at 0 works because Gcd(0, n) is the absolute value of n. Quantities 4 and -6 give 2
  // strategy units with ratios 2 and 3.
  int32_t contracts = 0;
  for (const StrategyLeg& leg : legs) contracts = Gcd(contracts, leg.Quantity);
  if (contracts > max_contracts) {
    return Fail("Cantidad no permitida: el maximo por orden es " + std::to_string(max_contracts));
  }

  OptionOrderPlan plan;
  plan.Contracts = contracts;
  for (const StrategyLeg& leg : legs) {
    const bool buy = leg.Quantity > 0;
    const auto ratio = static_cast<int32_t>(std::llabs(leg.Quantity) / contracts);
    plan.Legs.push_back({leg, ratio, buy ? "BUY" : "SELL"});
    // Two bought at 1.50 against three sold at 0.60 net 3.00 - 1.80 = 1.20 per share of one unit,
    // a debit.
    plan.NaturalNetPerShare += (buy ? 1 : -1) * ratio * *leg.Price;
  }
  return OptionOrderPlanResult{.Plan = std::move(plan)};
}

// 3.12 takes the 0.05 tick: 62.4 ticks round to 62, giving 3.10. The tick comes from the price
// before rounding, so 2.996 uses 0.01 and becomes 3.00.
double OptionOrderPlanner::Snap(double price) {
  const double tick = TickFor(price);
  return RoundAwayFromZero(price / tick) * tick;
}

double OptionOrderPlanner::TickFor(double price) {
  return std::fabs(price) >= ExpensiveFrom ? ExpensiveOptionTick : CheapOptionTick;
}

int32_t OptionOrderPlanner::Gcd(int32_t a, int32_t b) {
  // Wide, so that the absolute value of the lowest 32-bit integer exists.
  long long x = std::llabs(a);
  long long y = std::llabs(b);
  while (y != 0) {
    const long long rest = x % y;
    x = y;
    y = rest;
  }
  // The absolute value of the lowest 32-bit integer is one too large for the return type, hence
  // the saturation.
  return SaturatingToInt32(static_cast<double>(x));
}

OptionOrderPlanResult OptionOrderPlanner::Fail(std::string error) {
  return OptionOrderPlanResult{.Error = std::move(error)};
}

}  // namespace vc::core
