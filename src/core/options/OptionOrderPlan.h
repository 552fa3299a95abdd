#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/options/StrategyLeg.h"

namespace vc::core {

struct OptionOrderLeg {
  StrategyLeg Leg;
  int32_t Ratio = 1;   // the leg's contracts per strategy unit, at least 1
  std::string Action;  // "BUY" or "SELL"

  bool operator==(const OptionOrderLeg& other) const = default;
};

std::string ToString(const OptionOrderLeg& leg);

// One order of up to four legs in their smallest whole ratio. Nets are signed per share of one
// strategy unit: positive costs money, negative brings a credit.
struct OptionOrderPlan {
  std::vector<OptionOrderLeg> Legs;  // in the strategy's order; a built plan has at least one
  int32_t Contracts = 1;             // strategy units
  double NaturalNetPerShare = 0;     // at the legs' prices

  bool IsCombo() const { return Legs.size() > 1; }
  // A combination is always bought, its limit carrying the sign of the net; a single leg is
  // bought or sold.
  std::string_view Action() const;
  // The first leg's; every leg shares them. 0 and empty for a plan without legs.
  double Multiplier() const;
  std::string Underlying() const;

  // The limit price to send for a net: a single sold option goes out with a positive price.
  double OrderPrice(double signed_net) const;
  // The net a limit price stands for.
  double SignedNetOf(double limit) const;
  bool IsWorseThanNatural(double limit) const;
  // The whole order's net in money at a limit price: positive paid, negative received.
  double Dollars(double limit) const;
  // "compra 2 X E 50C / vende 2 X E 55C", strikes in the user's number format.
  std::string Describe() const;

  bool operator==(const OptionOrderPlan& other) const;

 private:
  bool IsSingleSale() const;
};

std::string ToString(const OptionOrderPlan& plan);

// Either a plan or the Spanish text of why there is none.
struct OptionOrderPlanResult {
  std::optional<OptionOrderPlan> Plan;
  std::optional<std::string> Error;

  bool IsValid() const { return Plan.has_value(); }

  bool operator==(const OptionOrderPlanResult& other) const = default;
};

std::string ToString(const OptionOrderPlanResult& result);

}  // namespace vc::core
