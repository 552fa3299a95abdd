#pragma once

#include <cstdint>
#include <string>

#include "core/options/OptionOrderPlan.h"
#include "core/options/OptionStrategy.h"

// Validates a strategy into one order and holds the price tick rules of option orders.
namespace vc::core::OptionOrderPlanner {

inline constexpr int32_t MaxLegs = 4;
inline constexpr int32_t DefaultMaxContracts = 10;
inline constexpr double CheapOptionTick = 0.01;
inline constexpr double ExpensiveOptionTick = 0.05;
inline constexpr double ExpensiveFrom = 3;

// The plan, or the first rule the strategy breaks as a Spanish text.
OptionOrderPlanResult Build(const OptionStrategy& strategy,
                            int32_t max_contracts = DefaultMaxContracts);

// The price rounded to its tick, halves away from zero; credits snap symmetrically.
double Snap(double price);
// 0.05 from an absolute price of 3 up, else 0.01.
double TickFor(double price);
// Greatest common divisor of the absolute values.
int32_t Gcd(int32_t a, int32_t b);
OptionOrderPlanResult Fail(std::string error);

}  // namespace vc::core::OptionOrderPlanner
