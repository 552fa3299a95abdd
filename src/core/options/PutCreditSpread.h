#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/options/OptionStrategy.h"
#include "core/options/StrategyLeg.h"

namespace vc::core {

// A sold put over a bought lower put in the same quantity. Amounts are positive.
struct PutCreditSpreadPlan {
  StrategyLeg ShortPut;
  StrategyLeg LongPut;
  int32_t Contracts = 1;
  double CreditPerShare = 0;  // above 0 and below the width

  double Multiplier() const { return ShortPut.Multiplier; }
  double Width() const { return ShortPut.Strike - LongPut.Strike; }
  double MaxProfit() const { return CreditPerShare * Multiplier() * Contracts; }
  double MaxLoss() const { return (Width() - CreditPerShare) * Multiplier() * Contracts; }
  double BreakEven() const { return ShortPut.Strike - CreditPerShare; }
  // The credit rounded down to whole ticks; the allowance keeps a credit such as 0.29, whose
  // quotient falls just below 29, from dropping a tick.
  double LimitCredit(double tick) const;

  bool operator==(const PutCreditSpreadPlan& other) const;
};

std::string ToString(const PutCreditSpreadPlan& plan);

// Either a spread or the Spanish text of why the strategy is none.
struct PutCreditSpreadCheck {
  std::optional<PutCreditSpreadPlan> Plan;
  std::optional<std::string> Error;

  bool IsValid() const { return Plan.has_value(); }

  bool operator==(const PutCreditSpreadCheck& other) const = default;
};

std::string ToString(const PutCreditSpreadCheck& check);

namespace PutCreditSpread {

inline constexpr int32_t DefaultMaxContracts = 5;
inline constexpr double OptionTick = 0.01;
// The order reference of option orders.
inline constexpr std::string_view OrderRefPrefix = "KVO";

// The spread, or the first rule the strategy breaks as a Spanish text.
PutCreditSpreadCheck Check(const OptionStrategy& strategy,
                           int32_t max_contracts = DefaultMaxContracts);
PutCreditSpreadCheck Fail(std::string error);

}  // namespace PutCreditSpread

}  // namespace vc::core
